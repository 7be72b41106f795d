#include "service/CorpoJson.h"

#include <cctype>
#include <charconv>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {
bool igualSemCaixa(std::string_view a, const QByteArray& b) {
    if (a.size() != size_t(b.size()))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[qsizetype(i)])))
            return false;
    return true;
}

// The whole text as a decimal 32-bit integer, an optional "+" first: what the objects read as
// an integer rather than as 0.
bool inteiro32(std::string_view t) {
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    qint32 v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

struct TValidador : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TValidador> {
    const TRegrasCorpo& Regras;
    TCorpoJson& Corpo;
    int Nivel = 0;
    bool Fundo = false;
    bool Primeiro = true;
    bool ProximoEItems = false; // the next value is that of a top-level items member
    int NivelLista = 0;         // the level of the array of records being read; 0: none
    bool ProximoEChave = false; // the next value is that of the record's key
    bool ChaveOk = false;

    TValidador(const TRegrasCorpo& r, TCorpoJson& c) : Regras(r), Corpo(c) {}

    bool EmRegistro() const { return NivelLista > 0 && Nivel == NivelLista + 1; }

    // Every value passes here first; false stops the reading.
    bool Valor(TCorpoJson::TForma forma, std::string_view escalar = {}, bool texto = false) {
        if (Primeiro)
            Corpo.Forma = forma;
        Primeiro = false;
        if (Regras.MaximoValores > 0 && ++Corpo.Valores > Regras.MaximoValores) {
            Corpo.ExcedeuValores = true;
            return false;
        }
        const bool abre = forma == TCorpoJson::TForma::Objeto || forma == TCorpoJson::TForma::Array;
        if (ProximoEItems) {
            ProximoEItems = false;
            if (forma == TCorpoJson::TForma::Array)
                NivelLista = Nivel + 1;
            else
                Corpo.ListaInvalida = true;
        } else if (NivelLista > 0 && Nivel == NivelLista) {
            if (Regras.MaximoRegistros > 0 && ++Corpo.Registros > Regras.MaximoRegistros) {
                Corpo.ExcedeuRegistros = true;
                return false;
            }
            if (forma != TCorpoJson::TForma::Objeto)
                RegistroInvalido();
            ChaveOk = false;
            ProximoEChave = false;
        } else if (ProximoEChave && EmRegistro()) {
            ProximoEChave = false;
            ChaveOk = texto && !abre && inteiro32(escalar);
        }
        if (Nivel == 0 && forma == TCorpoJson::TForma::Array && Regras.Lote)
            NivelLista = 1; // a top-level array is the list itself
        return true;
    }
    void RegistroInvalido() {
        if (Corpo.RegistroInvalido < 0)
            Corpo.RegistroInvalido = Corpo.Registros - 1;
    }
    bool Default() { return Valor(TCorpoJson::TForma::Escalar); }
    bool Null() { return Valor(TCorpoJson::TForma::Nulo); }
    bool String(const char* t, rapidjson::SizeType n, bool) {
        return Valor(TCorpoJson::TForma::Escalar, std::string_view(t, n), true);
    }
    bool RawNumber(const char* t, rapidjson::SizeType n, bool) {
        return Valor(TCorpoJson::TForma::Escalar, std::string_view(t, n), true);
    }
    bool Abre(TCorpoJson::TForma forma) {
        if (!Valor(forma))
            return false;
        if (++Nivel > Regras.NivelMaximo) {
            Fundo = true;
            return false;
        }
        return true;
    }
    bool StartObject() { return Abre(TCorpoJson::TForma::Objeto); }
    bool StartArray() { return Abre(TCorpoJson::TForma::Array); }
    bool EndObject(rapidjson::SizeType) {
        if (EmRegistro() && !Regras.ChaveRegistro.isEmpty() && !ChaveOk)
            RegistroInvalido();
        --Nivel;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        if (Nivel == NivelLista)
            NivelLista = 0;
        --Nivel;
        return true;
    }
    bool Key(const char* texto, rapidjson::SizeType tamanho, bool) {
        const std::string_view k(texto, tamanho);
        if (Nivel == 1 && Corpo.Forma == TCorpoJson::TForma::Objeto) {
            if (k == "items")
                Corpo.TemItemsMinusculo = true;
            else if (k == "Items")
                Corpo.TemItems = true;
            ProximoEItems = Regras.Lote && (k == "items" || k == "Items");
            for (const QByteArray& m : Regras.MembrosProcurados)
                Corpo.TemMembroProcurado = Corpo.TemMembroProcurado || igualSemCaixa(k, m);
        } else if (EmRegistro()) {
            ProximoEChave = k == std::string_view(Regras.ChaveRegistro.constData(),
                                                  size_t(Regras.ChaveRegistro.size()));
        }
        return true;
    }
};
} // namespace

TCorpoJson TCorpoJson::Analisa(const QByteArray& texto, const TRegrasCorpo& regras) {
    TCorpoJson corpo;
    TValidador v(regras, corpo);
    rapidjson::Reader leitor;
    constexpr unsigned opcoes =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult r;
    // The parser checks the encoding character by character; a text that is UTF-8 as a whole
    // (Qt checks runs of ASCII many bytes at a time) needs no such check, and it is parsed in
    // a scratch copy, where strings are scanned without being copied one character at a time.
    // Any other text is parsed where it lies with the check, for the position of its first
    // bad byte. Both stop at a NUL byte, as the objects' reading does.
    if (QByteArrayView(texto).isValidUtf8()) {
        QByteArray copia(texto.constData(), texto.size());
        rapidjson::InsituStringStream entrada(copia.data());
        r = leitor.Parse<opcoes | rapidjson::kParseInsituFlag>(entrada, v);
    } else {
        rapidjson::MemoryStream bruto(texto.constData(), size_t(texto.size()));
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> entrada(bruto);
        r = leitor.Parse<opcoes | rapidjson::kParseValidateEncodingFlag>(entrada, v);
    }
    if (r) {
        corpo.Valido = true;
        return corpo;
    }
    if (corpo.ExcedeuValores)
        corpo.Erro = QStringLiteral("JSON com mais de %1 valores").arg(regras.MaximoValores);
    else if (corpo.ExcedeuRegistros)
        corpo.Erro = QStringLiteral("Lote com mais de %1 registros").arg(regras.MaximoRegistros);
    else if (v.Fundo)
        corpo.Erro = QStringLiteral("JSON aninhado além de %1 níveis").arg(regras.NivelMaximo);
    else
        corpo.Erro = QStringLiteral("JSON inválido na posição %1: %2")
                         .arg(r.Offset())
                         .arg(QString::fromUtf8(rapidjson::GetParseError_En(r.Code())));
    return corpo;
}

QByteArray RenomeiaItems(const QByteArray& texto) {
    // The exporter's bodies begin exactly so; renaming the key in place saves a parse.
    static const QByteArray inicio = QByteArrayLiteral("{\"items\":");
    if (texto.startsWith(inicio)) {
        QByteArray renomeado = texto; // one copy, made as the letter changes
        renomeado[2] = 'I';
        return renomeado;
    }

    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(
        texto.constData(), size_t(texto.size()));
    if (doc.HasParseError() || !doc.IsObject())
        return texto;
    bool temItems = false;
    for (auto& m : doc.GetObject())
        temItems = temItems || std::string_view(m.name.GetString()) == "Items";
    if (temItems)
        return texto;
    for (auto& m : doc.GetObject())
        if (std::string_view(m.name.GetString()) == "items") {
            m.name.SetString("Items", doc.GetAllocator());
            break;
        }
    rapidjson::StringBuffer saida;
    rapidjson::Writer<rapidjson::StringBuffer> escritor(saida);
    doc.Accept(escritor);
    return QByteArray(saida.GetString(), qsizetype(saida.GetSize()));
}
