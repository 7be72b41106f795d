// Runs one export of the exporter's real window without a person at the keyboard: the window
// connects with the arquivo.ini beside this program, the export button is clicked once and
// the outcome is printed. Alerts go to the standard error stream. Used by scripts/demo.
#include "exporter/TrabalhoExportador.h"
#include "exporter/ui/ProgramaExportador.h"
#include "exporter/ui/UPrincipal.h"

#include <cstdio>
#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VareloExportadorApi"));
    exportador::TProgramaExportador programa;
    exportador::TFPrincipal& janela = programa.Janela();
    // The connection runs from the window's first show; the click comes after it.
    QObject::connect(&programa.Trabalho(), &exportador::TTrabalhoExportador::Conectado, &janela,
                     [&janela](bool comEmitente) {
                         if (!comEmitente) {
                             std::fprintf(stderr, "sem conexão com o banco de dados\n");
                             QCoreApplication::exit(1);
                             return;
                         }
                         janela.btnExportarClick();
                     });
    QObject::connect(
        &programa.Trabalho(), &exportador::TTrabalhoExportador::Terminado, &janela, [&janela] {
            const QString texto = janela.lbCarregando1->text();
            std::printf("%s\n", texto.toUtf8().constData());
            QCoreApplication::exit(texto == QStringLiteral("Exportação Finalizada") ? 0 : 1);
        });
    programa.Inicia();
    const int resultado = QApplication::exec();
    programa.Encerra();
    return resultado;
}
