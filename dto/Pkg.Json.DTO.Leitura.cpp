// The reader: fills a DTO from JSON text by its descriptor table, straight from the parser's
// events. No document tree is built: each value goes to its field as it is parsed.
//
// Text that is not JSON must change nothing, yet it is only known at the end of the text. So
// the top-level object is filled in a fresh object of its class first (nested objects and list
// items are new objects anyway) and the fields it received are moved into the target once the
// whole text has parsed.
#include "dto/Pkg.Json.DTO.Leitura.h"

#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>

namespace {

using rapidjson::SizeType;

struct TTexto {
    const char* p;
    qsizetype n;
};

QString ParaQString(TTexto t) {
    QString s = QString::fromUtf8(t.p, t.n);
    // fromUtf8 drops a leading byte order mark; in a JSON string it is a character.
    if (t.n >= 3 && std::memcmp(t.p, "\xEF\xBB\xBF", 3) == 0)
        s.prepend(QChar(0xFEFF));
    return s;
}

bool IgualSemCaixa(const char* a, const char* b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Keys are short: compared here with a few overlapping loads rather than through memcmp.
template <class T> T Carrega(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool MesmosBytes(const char* a, const char* b, qsizetype n) {
    if (n >= 8) {
        for (qsizetype i = 0; i + 8 < n; i += 8)
            if (Carrega<quint64>(a + i) != Carrega<quint64>(b + i))
                return false;
        return Carrega<quint64>(a + n - 8) == Carrega<quint64>(b + n - 8);
    }
    if (n >= 4)
        return Carrega<quint32>(a) == Carrega<quint32>(b) &&
               Carrega<quint32>(a + n - 4) == Carrega<quint32>(b + n - 4);
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The whole text as a decimal integer in 32 bits; 0 otherwise (12.5 gives 0).
qint32 TextoParaInteiro(TTexto t) {
    const char* p = t.p;
    const char* fim = t.p + t.n;
    if (p < fim && *p == '+')
        ++p;
    qint32 v = 0;
    const auto r = std::from_chars(p, fim, v);
    if (r.ec != std::errc() || r.ptr != fim || p == fim)
        return 0;
    return v;
}

// Plain decimals of up to 15 digits ("12", "-0.75"): the integer of the digits and a power of
// ten are both exact doubles, so one division gives the correctly rounded value, the same as
// from_chars. False for any other form.
bool DecimalCurto(TTexto t, double& v) {
    static constexpr double Potencias[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = t.p;
    const char* fim = t.p + t.n;
    const bool negativo = p < fim && *p == '-';
    if (negativo)
        ++p;
    qint64 m = 0;
    int digitos = 0, casas = 0;
    bool ponto = false;
    for (; p < fim; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            m = m * 10 + (c - '0');
            ++digitos;
            casas += ponto ? 1 : 0;
        } else if (c == '.' && !ponto && digitos > 0) {
            ponto = true;
        } else {
            return false;
        }
        if (digitos > 15)
            return false;
    }
    if (digitos == 0 || (ponto && casas == 0))
        return false;
    v = static_cast<double>(m) / Potencias[casas];
    if (negativo)
        v = -v;
    return true;
}

// The whole text as a decimal number with "."; 0 otherwise (also for out-of-range values).
double TextoParaReal(TTexto t) {
    double curto = 0;
    if (DecimalCurto(t, curto))
        return curto;
    const char* p = t.p;
    const char* fim = t.p + t.n;
    if (p < fim && *p == '+')
        ++p;
    double v = 0;
    const auto r = std::from_chars(p, fim, v, std::chars_format::general);
    const bool valido = r.ec == std::errc() && r.ptr == fim && p != fim && std::isfinite(v);
    return valido ? v : 0;
}

bool TextoParaBooleano(TTexto t) {
    if (t.n == 4 && IgualSemCaixa(t.p, "true", 4))
        return true;
    return TextoParaReal(t) != 0;
}

[[noreturn]] void ErroConversao(const TDescritor& d, const TCampo& c) {
    throw EJsonDTO(
        QStringLiteral("Invalid JSON value for %1.%2").arg(QString::fromLatin1(d.Classe), c.Nome));
}

[[noreturn]] void ErroElemento(const TDescritor& d, const TCampo& c) {
    throw EJsonDTO(QStringLiteral("Invalid array element for %1.%2")
                       .arg(QString::fromLatin1(d.Classe), c.Nome));
}

// A scalar value of the text. Numbers arrive as the text they were written with, like strings.
struct TValor {
    enum TTipo { Nulo, Booleano, Texto } Tipo;
    bool B = false;
    TTexto T{nullptr, 0};
};

// An object or array of the text whose content is being read into something.
struct TQuadro {
    enum TTipo { Objeto, Lista } Tipo = Objeto;
    // Objeto: the object filled (owned, except the top-level one). Lista: the object that owns
    // the list field.
    TObjetoDTO* O = nullptr;
    std::unique_ptr<TObjetoDTO> Dono;
    const TDescritor* D = nullptr;
    // Objeto: where the value after the current key goes. Lista: the list field.
    enum TDestino { Ignora, Chave, Nome, Opcoes } Destino = Ignora;
    const TCampo* C = nullptr;
    std::size_t Dica = 0; // members usually come in declaration order
    std::vector<std::unique_ptr<TObjetoDTO>> Itens;
};

// The parser's handler. Conversion errors are caught here (they must not cross the parser) and
// act like the rules say: one inside a nested object costs that object only; read element by
// element, one inside an element of the top-level list costs that element only; any other one
// stops the reading, the fields read before it being kept.
class TLeitor {
public:
    explicit TLeitor(TObjetoDTO& alvo)
        : FAlvo(alvo), FD(alvo.Descritor()), FRaiz(FD.Cria()), FTocado(FD.Campos.size(), 0),
          FObjetosRaiz(FD.Campos.size()) {
        FPilha.reserve(16);
    }

    // Reading element by element: a failing element of "Items" is set aside (see Ilegiveis),
    // named by its member `chave` when it has one.
    void ItemAItem(QByteArray chave) {
        FItemAItem = true;
        FChaveId = std::move(chave);
    }
    std::vector<TItemIlegivel>& Ilegiveis() { return FIlegiveis; }

    bool Null() { return Escalar({TValor::Nulo}); }
    bool Bool(bool b) { return Escalar({TValor::Booleano, b}); }
    // Numbers come as RawNumber (kParseNumbersAsStringsFlag).
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, SizeType n, bool) { return String(s, n, false); }
    bool String(const char* s, SizeType n, bool) {
        return Escalar({TValor::Texto, false, {s, static_cast<qsizetype>(n)}});
    }
    bool Key(const char* s, SizeType n, bool) {
        if (FPular == 0)
            AchaCampo(FPilha.back(), s, static_cast<qsizetype>(n));
        // The element's id is looked for also in the rest of an element set aside.
        if (FItemAItem)
            FEsperaId = NoElemento() && static_cast<qsizetype>(n) == FChaveId.size() &&
                        std::memcmp(s, FChaveId.constData(), n) == 0;
        return true;
    }
    bool StartObject() { return Abre(false); }
    bool StartArray() { return Abre(true); }
    bool EndObject(SizeType) { return Fecha(); }
    bool EndArray(SizeType) { return Fecha(); }

    // After the whole text parsed: the fields read move into the target, then the error that
    // stopped the reading (if any) is raised.
    void Conclui() {
        for (std::size_t i = 0; i < FTocado.size(); ++i)
            if (FTocado[i])
                Transfere(FD.Campos[i], i);
        if (FErro)
            std::rethrow_exception(FErro);
    }

private:
    bool Escalar(const TValor& v) {
        if (FEsperaId) {
            FEsperaId = false;
            if (v.Tipo == TValor::Texto)
                FIdElemento = v.T;
        }
        if (FPular == 0) {
            try {
                if (FPilha.empty())
                    EscalarNaRaiz(v);
                else if (FPilha.back().Tipo == TQuadro::Lista)
                    ElementoEscalar(FPilha.back(), v);
                else
                    Membro(FPilha.back(), v);
            } catch (...) {
                Falha(false);
            }
        }
        return true;
    }

    bool Abre(bool array) {
        // The parser descends only after this, so refusing here bounds its recursion.
        if (++FProfundidade > ProfundidadeMaximaJson)
            return false;
        FEsperaId = false;
        if (FPular > 0) {
            ++FPular;
            return true;
        }
        try {
            if (!(array ? AbreArray() : AbreObjeto()))
                FPular = 1;
        } catch (...) {
            Falha(true);
        }
        return true;
    }

    bool Fecha() {
        --FProfundidade;
        if (FPular > 0) {
            if (--FPular == 0 && FIlegivel)
                ConcluiIlegivel();
            return true;
        }
        TQuadro q = std::move(FPilha.back());
        FPilha.pop_back();
        if (FPilha.size() == FNivelItens)
            FNivelItens = SemItens;
        if (q.Tipo == TQuadro::Lista) {
            // The list gets a vector of its exact size; the gathering one is kept for the next.
            q.C->LeLista(*q.O).Substitui(
                {std::make_move_iterator(q.Itens.begin()), std::make_move_iterator(q.Itens.end())});
            q.Itens.clear();
            FVetores.push_back(std::move(q.Itens));
            Marca(q.O, *q.C);
        } else if (!FPilha.empty()) {
            TQuadro& pai = FPilha.back();
            if (pai.Tipo == TQuadro::Lista)
                pai.Itens.push_back(std::move(q.Dono));
            else
                GravaObjeto(pai, std::move(q.Dono));
        }
        return true;
    }

    // A conversion error. Everything open up to the nearest nested object is dropped (its field
    // keeps its value); with no nested object open, the reading stops. `abrindo`: the error came
    // with the start of an object or array, which is then skipped too.
    void Falha(bool abrindo) {
        // The nearest nested object: an object read for a field of the object below it.
        std::size_t n = FPilha.size();
        while (n >= 2 &&
               !(FPilha[n - 1].Tipo == TQuadro::Objeto && FPilha[n - 2].Tipo == TQuadro::Objeto))
            --n;
        std::size_t ficam = 0;
        if (n >= 2) {
            ficam = n - 1;
            FPilha[ficam - 1].Destino = TQuadro::Ignora;
        } else if (FNivelItens != SemItens && FPilha.size() > FNivelItens) {
            // The element in hand is set aside; its rest is only parsed, the list goes on.
            ficam = FNivelItens + 1;
            FIlegivel = TItemIlegivel{FPosicao, Caminho(), MensagemAtual(), QString()};
        } else {
            FErro = std::current_exception(); // stopped: the rest is only parsed
        }
        FPular = static_cast<int>(FPilha.size() - ficam) + (abrindo ? 1 : 0);
        FPilha.resize(ficam);
        if (FIlegivel && FPular == 0)
            ConcluiIlegivel();
    }

    static QString MensagemAtual() {
        try {
            throw;
        } catch (const std::exception& e) {
            return MensagemDe(e);
        } catch (...) {
            return QStringLiteral("erro desconhecido");
        }
    }

    // Where in the element in hand the reading is: member keys and list positions.
    QString Caminho() const {
        QString caminho;
        for (std::size_t i = FNivelItens + 1; i < FPilha.size(); ++i) {
            const TQuadro& q = FPilha[i];
            if (q.Tipo == TQuadro::Lista) {
                caminho += QStringLiteral("[%1]").arg(q.Itens.size());
            } else if (q.C && q.Destino != TQuadro::Ignora) {
                if (!caminho.isEmpty())
                    caminho += QLatin1Char('.');
                caminho +=
                    QString::fromLatin1(q.C->Chave.isEmpty() ? q.C->ChaveEscrita : q.C->Chave);
            }
        }
        return caminho;
    }

    // Directly among the members of the element in hand (read, or skipped after a failure).
    bool NoElemento() const {
        if (FNivelItens == SemItens)
            return false;
        if (FIlegivel)
            return FPular == 1;
        return FPular == 0 && FPilha.size() == FNivelItens + 2;
    }

    void NovoElemento() {
        ++FPosicao;
        FIdElemento = TTexto{nullptr, 0};
    }

    void ConcluiIlegivel() {
        if (FIdElemento.p)
            FIlegivel->Identificacao = ParaQString(FIdElemento);
        FIlegiveis.push_back(std::move(*FIlegivel));
        FIlegivel.reset();
    }

    bool EhItens(std::size_t nivel) const { return nivel == FNivelItens; }

    void AchaCampo(TQuadro& q, const char* chave, qsizetype n) {
        const TDescritor& d = *q.D;
        const std::size_t total = d.Chaves.size();
        // A JSON key matches exactly, letter case included.
        auto igual = [&](std::size_t i) {
            const TDescritor::TChave& k = d.Chaves[i];
            if (k.Tamanho != n)
                return false;
            return n <= qsizetype(sizeof k.Texto)
                       ? MesmosBytes(k.Texto, chave, n)
                       : MesmosBytes(d.Campos[i].Chave.constData(), chave, n);
        };
        // A field without a JSON key is found by its written key, without regard to ASCII case.
        auto peloNome = [&](const TCampo& c) {
            return c.ChaveEscrita.size() == n &&
                   IgualSemCaixa(c.ChaveEscrita.constData(), chave, n);
        };
        auto achou = [&](std::size_t i, TQuadro::TDestino destino) {
            q.Dica = i + 1 < total ? i + 1 : 0;
            q.C = &d.Campos[i];
            q.Destino = destino;
        };
        // The field expected next may be a nested object found by its name: that is settled
        // here when no other field could take the key, instead of after a walk over them all.
        if (total > 0 && d.Chaves[q.Dica].SoONome && peloNome(d.Campos[q.Dica]))
            return achou(q.Dica, TQuadro::Nome);
        for (std::size_t k = 0; k < total; ++k) {
            std::size_t i = q.Dica + k;
            if (i >= total)
                i -= total;
            if (igual(i))
                return achou(i, TQuadro::Chave);
        }
        // Otherwise "F" + key against the member names of the fields without a JSON key
        // (nested objects, the lists themselves), without regard to ASCII case. The written
        // key of such a field is its name with the first letter lowered.
        for (const std::size_t i : d.SemChave) {
            const TCampo& c = d.Campos[i];
            if (peloNome(c)) {
                q.C = &c;
                q.Destino = TQuadro::Nome;
                return;
            }
        }
        if (d.TemOpcoes && n == 7 && IgualSemCaixa(chave, "Options", 7))
            q.Destino = TQuadro::Opcoes;
        else
            q.Destino = TQuadro::Ignora;
    }

    [[noreturn]] static void ErroOpcoes(const TDescritor& d) {
        throw EJsonDTO(
            QStringLiteral("Invalid JSON value for %1.Options").arg(QString::fromLatin1(d.Classe)));
    }

    void EscalarNaRaiz(const TValor& v) {
        if (v.Tipo != TValor::Nulo)
            throw EJsonDTO(QStringLiteral("The input value is not a valid Object"));
    }

    void ElementoEscalar(const TQuadro& lista, const TValor& v) {
        if (EhItens(FPilha.size() - 1))
            NovoElemento();
        // Null elements are left out (lists never hold absent items), but not from a list that
        // must be read whole.
        if (v.Tipo != TValor::Nulo || DeveSerInteira(*lista.C))
            ErroElemento(*lista.D, *lista.C);
    }

    // A list of an element's own data, met inside the element in hand: leaving out any of it
    // would read the element as something it is not (an order without one of its lines).
    bool DeveSerInteira(const TCampo& c) const {
        return c.Inteira && FNivelItens != SemItens && FPilha.size() > FNivelItens + 1;
    }

    // False: the object is not read (skipped).
    bool AbreObjeto() {
        if (FPilha.empty()) {
            TQuadro q;
            q.O = FRaiz.get();
            q.D = &FD;
            FPilha.push_back(std::move(q));
            return true;
        }
        TQuadro& topo = FPilha.back();
        if (topo.Tipo == TQuadro::Lista) {
            if (EhItens(FPilha.size() - 1))
                NovoElemento();
            NovoObjeto(topo.C->Filho().Cria());
            return true;
        }
        if (topo.Destino == TQuadro::Ignora || topo.Destino == TQuadro::Opcoes)
            return false; // the options member takes an object and ignores it
        const TCampo& c = *topo.C;
        switch (c.Tipo) {
        case TTipoCampo::DataHora:
            ErroConversao(*topo.D, c);
        case TTipoCampo::Lista:
            if (topo.Destino == TQuadro::Nome || DeveSerInteira(c))
                ErroConversao(*topo.D, c);
            return false; // an object for a list is ignored
        case TTipoCampo::Objeto:
            NovoObjeto(c.Filho().Cria());
            return true;
        default:
            return false; // an object for a scalar is ignored
        }
    }

    void NovoObjeto(std::unique_ptr<TObjetoDTO> o) {
        TQuadro q;
        q.O = o.get();
        q.D = &o->Descritor();
        q.Dono = std::move(o);
        FPilha.push_back(std::move(q));
    }

    bool AbreArray() {
        if (FPilha.empty()) {
            // A top-level array fills the "Items" list.
            for (const TCampo& c : FD.Campos)
                if (c.Tipo == TTipoCampo::Lista && c.Chave == "Items") {
                    NovaLista(FRaiz.get(), FD, c);
                    return true;
                }
            return false;
        }
        TQuadro& topo = FPilha.back();
        if (topo.Tipo == TQuadro::Lista) {
            if (EhItens(FPilha.size() - 1))
                NovoElemento();
            ErroElemento(*topo.D, *topo.C);
        }
        switch (topo.Destino) {
        case TQuadro::Ignora:
            return false;
        case TQuadro::Opcoes:
            ErroOpcoes(*topo.D);
        case TQuadro::Nome:
            // A list found by its name rather than its key: the array is read and dropped.
            if (topo.C->Tipo == TTipoCampo::Lista)
                return false;
            break;
        case TQuadro::Chave:
            if (topo.C->Tipo == TTipoCampo::Lista) {
                NovaLista(topo.O, *topo.D, *topo.C);
                return true;
            }
            break;
        }
        ErroConversao(*topo.D, *topo.C);
    }

    void NovaLista(TObjetoDTO* dono, const TDescritor& d, const TCampo& c) {
        if (FItemAItem && dono == FRaiz.get() && c.Chave == "Items") {
            FNivelItens = FPilha.size();
            FPosicao = -1;
        }
        TQuadro q;
        q.Tipo = TQuadro::Lista;
        q.O = dono;
        q.D = &d;
        q.C = &c;
        if (!FVetores.empty()) {
            q.Itens = std::move(FVetores.back());
            FVetores.pop_back();
        }
        FPilha.push_back(std::move(q));
    }

    void Membro(TQuadro& q, const TValor& v) {
        if (q.Destino == TQuadro::Ignora)
            return;
        if (q.Destino == TQuadro::Opcoes) {
            // The options set: nothing can be stored in it; only null or an object is accepted.
            if (v.Tipo != TValor::Nulo)
                ErroOpcoes(*q.D);
            return;
        }
        const TCampo& c = *q.C;
        TObjetoDTO& o = *q.O;
        switch (c.Tipo) {
        case TTipoCampo::DataHora:
            if (v.Tipo == TValor::Texto) {
                o.*c.MembroReal =
                    (c.SuprimeZero && v.T.n == 0) ? 0 : LeDataHoraISO8601(ParaQString(v.T));
                Marca(&o, c);
            } else if (v.Tipo != TValor::Nulo) {
                ErroConversao(*q.D, c);
            }
            return;
        case TTipoCampo::Lista:
            if (v.Tipo != TValor::Nulo)
                ErroConversao(*q.D, c);
            if (q.Destino == TQuadro::Chave) {
                c.LeLista(o).Clear();
                Marca(&o, c);
            }
            return;
        case TTipoCampo::Objeto:
            if (v.Tipo != TValor::Nulo)
                ErroConversao(*q.D, c);
            GravaObjeto(q, nullptr);
            return;
        default:
            break;
        }

        switch (v.Tipo) {
        case TValor::Texto:
            switch (c.Tipo) {
            case TTipoCampo::Inteiro:
                o.*c.MembroInteiro = TextoParaInteiro(v.T);
                break;
            case TTipoCampo::Real:
                o.*c.MembroReal = TextoParaReal(v.T);
                break;
            case TTipoCampo::Booleano:
                o.*c.MembroBooleano = TextoParaBooleano(v.T);
                break;
            default:
                o.*c.MembroTexto = ParaQString(v.T);
                break;
            }
            break;
        case TValor::Booleano:
            switch (c.Tipo) {
            case TTipoCampo::Inteiro:
                o.*c.MembroInteiro = v.B ? 1 : 0;
                break;
            case TTipoCampo::Real:
                o.*c.MembroReal = v.B ? 1 : 0;
                break;
            case TTipoCampo::Booleano:
                o.*c.MembroBooleano = v.B;
                break;
            default:
                o.*c.MembroTexto = v.B ? QStringLiteral("true") : QStringLiteral("false");
                break;
            }
            break;
        case TValor::Nulo:
            switch (c.Tipo) {
            case TTipoCampo::Inteiro:
                o.*c.MembroInteiro = 0;
                break;
            case TTipoCampo::Real:
                o.*c.MembroReal = 0;
                break;
            case TTipoCampo::Booleano:
                o.*c.MembroBooleano = false;
                break;
            default:
                (o.*c.MembroTexto).clear();
                break;
            }
            break;
        }
        Marca(&o, c);
    }

    // A nested object (or its absence) for the pending field of `q`. The top-level object's
    // are held apart until the end: its fields cannot give them away.
    void GravaObjeto(TQuadro& q, std::unique_ptr<TObjetoDTO> v) {
        if (q.O == FRaiz.get()) {
            const std::size_t i = Indice(*q.C);
            FObjetosRaiz[i] = std::move(v);
            FTocado[i] = 1;
        } else {
            q.C->GravaObjeto(*q.O, std::move(v));
        }
    }

    std::size_t Indice(const TCampo& c) const {
        return static_cast<std::size_t>(&c - FD.Campos.data());
    }

    void Marca(const TObjetoDTO* o, const TCampo& c) {
        if (o == FRaiz.get())
            FTocado[Indice(c)] = 1;
    }

    void Transfere(const TCampo& c, std::size_t i) {
        TObjetoDTO& de = *FRaiz;
        switch (c.Tipo) {
        case TTipoCampo::Inteiro:
            FAlvo.*c.MembroInteiro = de.*c.MembroInteiro;
            break;
        case TTipoCampo::Real:
        case TTipoCampo::DataHora:
            FAlvo.*c.MembroReal = de.*c.MembroReal;
            break;
        case TTipoCampo::Booleano:
            FAlvo.*c.MembroBooleano = de.*c.MembroBooleano;
            break;
        case TTipoCampo::Texto:
            FAlvo.*c.MembroTexto = std::move(de.*c.MembroTexto);
            break;
        case TTipoCampo::Objeto:
            c.GravaObjeto(FAlvo, std::move(FObjetosRaiz[i]));
            break;
        case TTipoCampo::Lista:
            c.LeLista(FAlvo) = std::move(c.LeLista(de));
            break;
        }
    }

    TObjetoDTO& FAlvo;
    const TDescritor& FD;
    std::unique_ptr<TObjetoDTO> FRaiz; // the top-level object is filled here first
    std::vector<char> FTocado;         // its fields that received a value
    std::vector<std::unique_ptr<TObjetoDTO>> FObjetosRaiz; // its nested objects, by field
    std::vector<TQuadro> FPilha;
    std::vector<std::vector<std::unique_ptr<TObjetoDTO>>> FVetores; // emptied, for new lists
    int FProfundidade = 0;
    int FPular = 0; // open objects and arrays of the text whose content is not read
    std::exception_ptr FErro;

    // Reading element by element.
    static constexpr std::size_t SemItens = std::size_t(-1);
    bool FItemAItem = false;
    QByteArray FChaveId;
    std::size_t FNivelItens = SemItens;     // where the list of elements is in FPilha, when open
    int FPosicao = -1;                      // of the element in hand
    TTexto FIdElemento{nullptr, 0};         // its id as written (the text stays in the buffer)
    bool FEsperaId = false;                 // the next value is the element's id
    std::optional<TItemIlegivel> FIlegivel; // the element in hand, set aside
    std::vector<TItemIlegivel> FIlegiveis;
};

} // namespace

namespace {
// Parses `utf8` in place into `leitor`; false when it is not JSON.
bool Analisa(TLeitor& leitor, QByteArray& utf8) {
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> parser;
    // data() copies a text that is shared with anyone else, so only ours is overwritten.
    rapidjson::InsituStringStream fluxo(utf8.data());
    constexpr unsigned opcoes = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
    return !parser.Parse<opcoes>(fluxo, leitor).IsError();
}
} // namespace

void LeJsonDTO(TObjetoDTO& objeto, QByteArray utf8) {
    TLeitor leitor(objeto);
    if (!Analisa(leitor, utf8))
        return; // not JSON: nothing changes
    leitor.Conclui();
}

std::vector<TItemIlegivel> LeListaJsonDTO(TObjetoDTO& lista, QByteArray utf8,
                                          const QByteArray& chaveIdentificacao) {
    TLeitor leitor(lista);
    leitor.ItemAItem(chaveIdentificacao);
    // The identifications point into the text until the reading ends.
    if (!Analisa(leitor, utf8))
        return {};
    leitor.Conclui();
    return std::move(leitor.Ilegiveis());
}
