#include "VerificacaoImportador.h"

#include "ArquivoIni.h"
#include "ClienteHttp.h"
#include "Dto.AttRequest.h"
#include "Dto.Pedido.h"
#include "Erro.h"
#include "UDM1.h"
#include "Verificacao.h"

namespace importador {

namespace {
QString simNao(const QVariant& valor) {
    return valor.toBool() ? QStringLiteral("sim") : QStringLiteral("não");
}
} // namespace

int VerificaImportador(std::FILE* saida) {
    TVerificacao v(saida);
    v.Passo(QStringLiteral("arquivo.ini"), [] { return verificacao::ArquivoIni(); });

    const TConfiguracaoIni ini = TConfiguracaoIni::Le();
    CriaDM();
    const bool banco = v.Passo(QStringLiteral("banco de dados"), [&ini] {
        if (!DM1())
            throw EErro(QStringLiteral("o módulo de dados não foi criado"));
        return verificacao::Banco(DM1()->ZConnection1, ini);
    });

    QString token;
    v.Passo(QStringLiteral("emitente"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        TDataset& tab = DM1()->TabEmitente;
        tab.Close();
        tab.Open();
        if (tab.IsEmpty())
            throw EErro(QStringLiteral("a tabela emitente não tem nenhuma linha"));
        token = tab.AsString(QStringLiteral("cnpjcpf"));
        const QString razao = tab.AsString(QStringLiteral("razaosocial"));
        if (token.trimmed().isEmpty())
            throw EErro(QStringLiteral("o emitente %1 não tem CNPJ/CPF").arg(razao));
        return QStringLiteral("%1, CNPJ/CPF %2").arg(razao, token);
    });

    v.Passo(QStringLiteral("configurações"), [&] {
        if (!banco)
            throw EErro(verificacao::SemBanco);
        TDataset& q = DM1()->QConfiguracao;
        q.Close();
        q.Open();
        if (q.IsEmpty())
            throw EErro(QStringLiteral("as tabelas configuracao e configuracao2 não têm linhas"));
        return QStringLiteral("importação automática: %1; vários pagamentos por pedido: %2; "
                              "pedido gravado fechado: %3")
            .arg(simNao(q.FieldByName(QStringLiteral("importarpedidoautomaticoimportador"))),
                 simNao(q.FieldByName(QStringLiteral("utilizamultiplopgtopedido"))),
                 simNao(q.FieldByName(QStringLiteral("gravarpedidofechadoimportadoordixmobile"))));
    });

    v.Passo(QStringLiteral("serviço de nuvem"), [&] {
        TAttRequest requisicao;
        requisicao.CnpjcpfEmitente = token;
        return verificacao::Servico(TClienteHttp::DaConfiguracao(ini),
                                    QStringLiteral("/getpedidos"), token, requisicao.AsJson(),
                                    [](const QString& corpo) {
                                        TListaPedido lista;
                                        lista.SetAsJson(corpo);
                                        return QStringLiteral("%1 pedido(s) aguardando importação")
                                            .arg(lista.Items.Count());
                                    });
    });

    if (DM1())
        DM1()->ZConnection1.Disconnect();
    return v.CodigoSaida();
}

} // namespace importador
