// The exporter's run measured against the real database and the reference service.
//
//   bench_exportador [--rele [MS]]
//                               full export of 100,000 clients, 50,000 products and 200,000
//                               order-history lines, beside psql running the same change-log
//                               queries; with --rele, the same export again through a relay
//                               that delays each direction by MS milliseconds (default 20),
//                               beside its ideal; then the peak memory at 2,000 and at 200,000
//                               clients (each in a process of its own); then the pictures
//   bench_exportador memoria N  one export of N clients; prints the peak memory in kB
//   bench_exportador imagens    200 photographs of 2000 x 1500 shrunk and encoded, beside
//                               ImageMagick's convert -resize 420x420 (one process per file)
//                               and vipsthumbnail -s 420 (one process for all)
//
// Needs the VARELO_PG* variables of a PostgreSQL cluster (scripts/pg-dev writes them). Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "bench/Alvo.h"
#include "bench/Psql.h"
#include "bench/Registro.h"
#include "bench/Rele.h"
#include "dto/Erro.h"
#include "exporter/cFuncoesImagens.h"
#include "exporter/IVisaoExportador.h"
#include "exporter/TabelasExportadas.h"
#include "exporter/uDM1.h"
#include "exporter/uFuncoesExportador.h"
#include "shared/uFuncoesUteis.h"
#include "tests/common/BancoTeste.h"
#include "tests/service/ServicoTeste.h"

#include <cstdio>
#include <iterator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

using namespace exportador;

namespace {
class TVisaoMuda : public IVisaoExportador {
public:
    void MostraEmitente(const QString&, const QString&) override {}
    void MostraProgresso(const QString&, const QString&, int, int, bool) override {}
};

// Times each table of a run by its progress caption: from the caption's first showing to the
// next caption's (a table's last batch may still be out when the next one starts).
class TVisaoCronometro : public IVisaoExportador {
public:
    TVisaoCronometro() { FRelogio.start(); }
    void MostraEmitente(const QString&, const QString&) override {}
    void MostraProgresso(const QString& rotulo1, const QString&, int, int, bool) override {
        if (rotulo1 == FAtual)
            return;
        fecha();
        FAtual = rotulo1;
    }
    // The seconds of the table whose caption is `rotulo1` (0 when it never showed).
    double Segundos(const QString& rotulo1) {
        fecha();
        return FTempos.value(rotulo1) / 1000.0;
    }

private:
    void fecha() {
        const qint64 agora = FRelogio.elapsed();
        if (!FAtual.isEmpty())
            FTempos[FAtual] += agora - FInicio;
        FInicio = agora;
    }
    QElapsedTimer FRelogio;
    QString FAtual;
    qint64 FInicio = 0;
    QHash<QString, qint64> FTempos;
};

class TApresentadorMudo : public IApresentador {
public:
    bool ExibeMensagem(const QString& t, TTipoAlerta, const QString&, const QString&) override {
        std::fprintf(stderr, "alerta: %s\n", qPrintable(t));
        return false;
    }
    void ExibeCarregando(bool) override {}
    void AtualizaCarregando(const QString&) override {}
};

// The process's own high-water mark of resident memory (VmHWM): unlike getrusage, it starts
// afresh at exec, so a child process does not report its parent's peak.
long picoKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool sql(const QString& banco, const QString& texto) {
    const QString erro = ExecutaSqlTeste(banco, texto);
    if (!erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    return erro.isEmpty();
}

void conecta(TDM1& dm, const QString& banco) {
    const TServidorTeste s = TServidorTeste::DoAmbiente();
    dm.ZConnection1.Server = s.Host;
    dm.ZConnection1.Port = s.Porta;
    dm.ZConnection1.User = s.Usuario;
    dm.ZConnection1.Password = s.Senha;
    dm.ZConnection1.Database = banco;
    dm.ZConnection1.Connect();
}

bool preparaBanco(const QString& banco, int clientes, int produtos, int pedidos) {
    if (const QString erro = CriaBancoTeste(banco); !erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return false;
    }
    return sql(banco,
               QStringLiteral(
                   "insert into emitente (razaosocial, cnpjcpf) values ('Bench', "
                   "'11.222.333/0001-81');"
                   "insert into cidade (nomecidade, uf) values ('Lages', 'SC');"
                   "insert into cliente (razaosocialnome, nomefantasia, cnpjcpf, logradouro, "
                   "bairro, telefone, email, codcidade) select 'Cliente ' || g, 'Fantasia ' || g, "
                   "lpad(g::text, 11, '0'), 'Rua das Flores', 'Centro', '4933221100', "
                   "'cliente' || g || '@exemplo.com.br', 1 from generate_series(1, %1) g;"
                   "insert into produto (descricao, aplicacao, preco, ncm, quantidade) select "
                   "'Produto ' || g, 'Uso geral', g % 100 + 0.5, '12345678', g % 7 from "
                   "generate_series(1, %2) g;"
                   "insert into pedidovenda (codcliente, valortotalprodutos, valortotalpedido) "
                   "select 1 + g % greatest(%1, 1), 100, 100 from generate_series(1, %3) g;"
                   "insert into produtopedidovenda (codpedidovenda, codproduto, quantidade, "
                   "valorunitario) select p, 1 + (p * 10 + l) % greatest(%2, 1), l, 10 from "
                   "generate_series(1, %3) p, generate_series(1, 10) l;"
                   "analyze")
                   .arg(clientes)
                   .arg(produtos)
                   .arg(pedidos));
}

// psql running a query with "versao" -1, output thrown away; seconds.
double tempoPsql(const QString& banco, const QString& consulta) {
    return SegundosPsql(banco, consulta.toUtf8() + ";\n",
                        {QStringLiteral("-v"), QStringLiteral("versao=-1")});
}

int exportaClientes(int clientes) {
    const QString banco = QStringLiteral("bench_exportador_memoria");
    if (!preparaBanco(banco, clientes, 0, 0))
        return 1;
    TServicoTeste servico(false, QStringLiteral("bench_exportador_memoria_servico"));
    if (const QString erro = servico.Inicia(); !erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    TDM1 dm;
    conecta(dm, banco);
    TVisaoMuda visao;
    TExportador exp(dm, visao, servico.Cliente(), QString());
    dm.QVersao.Open();
    exp.CarregaDadosEmitente();
    exp.CarregaVersoes();
    const long antes = picoKb();
    exp.ExportaCliente();
    std::printf("%ld %ld\n", antes, picoKb());
    return 0;
}

// A full export run (ExportaTabelas), each of its three big tables timed; the seconds of the
// whole run.
double exporta(TDM1& dm, const TClienteHttp& http, bool imprime, const QString& banco = {},
               double* psqlTotal = nullptr, TTemposExportacao* saida = nullptr) {
    TVisaoCronometro visao;
    TExportador exp(dm, visao, http, QString());
    TTemposExportacao tempos;
    exp.Tempos = &tempos;
    exp.CarregaDadosEmitente();
    QElapsedTimer relogio;
    relogio.start();
    exp.ExportaTabelas();
    const double segundos = relogio.elapsed() / 1000.0;
    const struct TPasso {
        const char* Nome;
        const char* Tabela;
    } passos[] = {{"clientes", "ExportaCliente"},
                  {"produtos", "ExportaProduto"},
                  {"historico", "ExportaHistoricoPedido"}};
    double porTabela[std::size(passos)];
    for (size_t i = 0; i < std::size(passos); ++i)
        porTabela[i] = visao.Segundos(QStringLiteral("Exportando ") +
                                      QString::fromUtf8(TabelaExportada(passos[i].Tabela).Legenda));
    // psql runs once the export is over, so that its time stays out of the export's.
    for (size_t i = 0; imprime && i < std::size(passos); ++i) {
        // The queries as they were before the exporter had them count their rows too.
        const double baseline = tempoPsql(banco, dm.Consulta(TabelaExportada(passos[i].Tabela))
                                                     .TextoSql()
                                                     .remove(ColunaTotalAlteracoes));
        *psqlTotal += baseline;
        std::printf("%-10s %6.2f s   psql %5.2f s\n", passos[i].Nome, porTabela[i], baseline);
    }
    // The exporter's thread reads while the sending thread sends: the two columns overlap, and
    // the exporter's "espera" is what the reading did not hide.
    const auto s = [](qint64 ns) { return double(ns) / 1e9; };
    std::printf(
        "onde vai o tempo (%d lotes): exportador: consultas %.2f s, linhas %.2f s, registros"
        " %.2f s, espera pelo envio %.2f s | envio: JSON e HTTP %.2f s, serviço %.2f s\n",
        tempos.Lotes, s(tempos.Consulta), s(tempos.Leitura), s(tempos.Registros), s(tempos.Espera),
        s(tempos.Envio), s(tempos.Servico));
    if (saida)
        *saida = tempos;
    return segundos;
}

int completo(int atrasoRele) {
    const QString banco = QStringLiteral("bench_exportador");
    const int clientes = 100000, produtos = 50000, pedidos = 20000;
    std::printf("preparando %d clientes, %d produtos, %d linhas de pedido...\n", clientes, produtos,
                pedidos * 10);
    std::fflush(stdout);
    if (!preparaBanco(banco, clientes, produtos, pedidos))
        return 1;
    TServicoTeste servico(false, QStringLiteral("bench_exportador_servico"));
    if (const QString erro = servico.Inicia(); !erro.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    TDM1 dm;
    conecta(dm, banco);
    double psqlTotal = 0;
    const qint64 marca = MarcaRegistro(servico);
    TTemposExportacao tempos;
    const double total = exporta(dm, servico.Cliente(), true, banco, &psqlTotal, &tempos);
    const qint64 requisicoes = MarcaRegistro(servico) - marca - 1;
    std::printf("exportação completa %.2f s (%lld requisições), psql nas mesmas consultas %.2f s;"
                " pico de memória %ld kB\n",
                total, requisicoes, psqlTotal, picoKb());
    ImprimeAlvo(QStringLiteral("exportação completa, tempo / psql"), total / psqlTotal,
                TAlvo::NoMaximo(2.0));
    // The run cannot end before the service has stored the last batch: beside the whole, the
    // exporter's own work (what its thread does besides waiting) and the service's.
    const double proprio = double(tempos.Consulta + tempos.Leitura + tempos.Registros) / 1e9;
    std::printf("só o exportador (consultas, linhas, registros) %.2f s = %.2f x psql; o serviço"
                " respondendo %.2f s = %.2f x psql\n",
                proprio, proprio / psqlTotal, double(tempos.Servico) / 1e9,
                double(tempos.Servico) / 1e9 / psqlTotal);

    if (atrasoRele >= 0) {
        // The service forgets everything, so that the same rows go again.
        servico.Limpa();
        const QUrl url(servico.Url());
        TRele rele(url.host().toStdString(), static_cast<std::uint16_t>(url.port()), atrasoRele);
        const qint64 antes = MarcaRegistro(servico);
        const double longe = exporta(
            dm, TClienteHttp(QStringLiteral("http://127.0.0.1:%1").arg(rele.Porta())), false);
        const qint64 n = MarcaRegistro(servico) - antes - 1;
        const double idaEVolta = 2 * atrasoRele / 1000.0;
        const double ideal = double(n) * idaEVolta + total;
        std::printf("pelo relé (%d ms cada sentido): %.2f s; %lld requisições no registro do"
                    " serviço; %d conexões TCP, %d trocas; ideal %lld x %.0f ms + %.2f s ="
                    " %.2f s\n",
                    atrasoRele, longe, n, rele.Conexoes(), rele.Trocas(), n, idaEVolta * 1000,
                    total, ideal);
        ImprimeAlvo(QStringLiteral("exportação pelo relé, tempo / ideal"), longe / ideal,
                    TAlvo::NoMaximo(1.2));
    }

    // Peak memory at 2,000 and at 200,000 rows, each export in a process of its own.
    long pico[2] = {0, 0};
    const int tamanhos[2] = {2000, 200000};
    for (int i = 0; i < 2; ++i) {
        QProcess filho;
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("memoria"), QString::number(tamanhos[i])});
        filho.waitForFinished(-1);
        const QList<QByteArray> v = filho.readAllStandardOutput().trimmed().split(' ');
        pico[i] = v.value(1).toLong();
        std::printf("%6d clientes: pico de memória %ld kB (antes da exportação %ld kB)\n",
                    tamanhos[i], pico[i], v.value(0).toLong());
    }
    if (pico[0] > 0)
        ImprimeAlvo(QStringLiteral("pico de memória, 200.000 / 2.000 clientes"),
                    double(pico[1]) / double(pico[0]), TAlvo::NoMaximo(1.1));
    return 0;
}

int imagens() {
    QTemporaryDir pasta;
    const int quantas = 200;
    QImage base(2000, 1500, QImage::Format_RGB32);
    {
        QPainter p(&base);
        QLinearGradient g(0, 0, 2000, 1500);
        g.setColorAt(0, Qt::darkGreen);
        g.setColorAt(1, Qt::white);
        p.fillRect(base.rect(), g);
        for (int i = 0; i < 60; ++i) {
            p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 220));
            p.drawEllipse(QPoint((i * 211) % 2000, (i * 137) % 1500), 40 + i * 3, 30 + i * 2);
        }
    }
    QStringList arquivos;
    for (int i = 0; i < quantas; ++i) {
        const QString nome = pasta.filePath(QStringLiteral("foto%1.jpg").arg(i));
        QImage img = base;
        img.setPixel(i, i, qRgb(i, 0, 0));
        img.save(nome, "JPEG", 90);
        arquivos << nome;
    }
    QElapsedTimer t;
    t.start();
    qint64 bytes = 0;
    for (const QString& a : arquivos)
        bytes += QByteArray::fromBase64(ImagemParaBase64(a).toLatin1()).size();
    const double nosso = t.elapsed() / 1000.0;
    t.restart();
    qint64 bytesConvert = 0;
    for (int i = 0; i < quantas; ++i) {
        const QString saida = pasta.filePath(QStringLiteral("saida%1.jpg").arg(i));
        QProcess::execute(QStringLiteral("convert"), {arquivos[i], QStringLiteral("-resize"),
                                                      QStringLiteral("420x420"), saida});
        bytesConvert += QFileInfo(saida).size();
    }
    const double convert = t.elapsed() / 1000.0;

    // vipsthumbnail shrinks all the files in one process, beside each input.
    t.restart();
    QProcess vips;
    vips.start(QStringLiteral("vipsthumbnail"),
               QStringList{QStringLiteral("-s"), QStringLiteral("420"), QStringLiteral("-o"),
                           QStringLiteral("vips_%s.jpg")} +
                   arquivos);
    vips.waitForFinished(-1);
    const double vipsSegundos = t.elapsed() / 1000.0;
    qint64 bytesVips = 0;
    for (int i = 0; i < quantas; ++i)
        bytesVips += QFileInfo(pasta.filePath(QStringLiteral("vips_foto%1.jpg").arg(i))).size();
    if (vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0 || bytesVips == 0) {
        std::fprintf(stderr, "vipsthumbnail falhou: %s\n", vips.readAllStandardError().constData());
        return 1;
    }

    std::printf("%d fotos 2000x1500: %.2f s (%.1f ms cada), %lld bytes em média; convert "
                "-resize 420x420: %.2f s, %lld bytes em média; vipsthumbnail -s 420: %.2f s,"
                " %lld bytes em média\n",
                quantas, nosso, nosso * 1000 / quantas, bytes / quantas, convert,
                bytesConvert / quantas, vipsSegundos, bytesVips / quantas);
    ImprimeAlvo(QStringLiteral("fotos, velocidade / convert"), convert / nosso,
                TAlvo::AoMenos(1.0));
    ImprimeAlvo(QStringLiteral("fotos, velocidade / vipsthumbnail"), vipsSegundos / nosso,
                TAlvo::AoMenos(1.0));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise: the pictures need a GUI platform, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TApresentadorMudo mudo;
    InstalaApresentador(&mudo);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("memoria"))
            return exportaClientes(args.value(2).toInt());
        if (args.value(1) == QLatin1String("imagens"))
            return imagens();
        int atrasoRele = -1; // no relay
        if (const int i = args.indexOf(QStringLiteral("--rele")); i > 0) {
            bool ok = false;
            const int ms = args.value(i + 1).toInt(&ok);
            atrasoRele = ok ? ms : 20;
        }
        const int r = completo(atrasoRele);
        return r ? r : imagens();
    } catch (const EErro& e) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(e.Mensagem()));
        return 1;
    }
}
