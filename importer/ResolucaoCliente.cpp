#include "importer/ResolucaoCliente.h"

#include "dto/Erro.h"
#include "importer/ApiImportador.h"
#include "importer/FalhasDaPassagem.h"
#include "importer/ModuloConectado.h"
#include "importer/PreencheCampos.h"
#include "importer/UDM1.h"

#include <memory>

namespace importador {

namespace {

// First row's codcliente of TabCliente under `condicao`; 0 when no row matches. The query
// stays open (a new client is inserted through it).
int procuraCliente(TDataset& tab, const QString& condicao, const QVariantMap& parametros) {
    tab.Close();
    tab.RemoveCondicao();
    tab.SetCondicao(condicao, parametros);
    tab.Open();
    return tab.FieldByName(QStringLiteral("codcliente")).toInt();
}

// Tells the service the local code of its client; false, after a log entry and an alert,
// when the service did not take it.
bool reportaCliente(const TCliente& cliente, int codigo, const QString& emitente,
                    const TClienteHttp& http, const QString& funcao) {
    try {
        TAtualizaCliente relato;
        relato.Id = cliente.ID;
        relato.CnpjcpfEmitente = emitente;
        relato.Codcliente = codigo;
        std::unique_ptr<TRetorno> retorno;
        ApiAtualizaCodCliente(http, relato, retorno, 1);
        if (retorno->StatusCode == 200)
            return true;
        // The service's text may change from one refusal to the next (a time stamp): the
        // status says whether it is the same refusal.
        RegistraFalhaDoPedido(funcao, retorno->Mensagem,
                              QStringLiteral("HTTP %1").arg(retorno->StatusCode));
    } catch (const std::exception& e) {
        RegistraFalhaDoPedido(funcao, MensagemDe(e));
    }
    return false;
}

} // namespace

int GetCodCliente(TDM1& modulo, const TCliente& cliente, const TClienteHttp& http) {
    TDM1& dm = ModuloConectado(modulo);
    TDataset& tab = dm.TabCliente;

    // Codes start at 1: a code of 0 or below can name no client worth returning.
    int codigo = 0;
    if (cliente.Codcliente > 0) {
        codigo = procuraCliente(tab, QStringLiteral("codcliente = :codcliente"),
                                {{QStringLiteral("codcliente"), cliente.Codcliente}});
        if (codigo > 0) {
            tab.Close();
            return codigo;
        }
    }
    // A blank document would match every client without one: it identifies nobody.
    if (!cliente.Cnpjcpf.trimmed().isEmpty())
        codigo = procuraCliente(tab, QStringLiteral("cnpjcpf = :cnpjcpf"),
                                {{QStringLiteral("cnpjcpf"), cliente.Cnpjcpf}});
    else if (!tab.Active())
        procuraCliente(tab, QStringLiteral("codcliente = :codcliente"),
                       {{QStringLiteral("codcliente"), 0}});

    const QString funcao = QStringLiteral("GetCodCliente : ") + cliente.AsJson();
    bool reportado = false;
    if (codigo <= 0) {
        bool recebido = true;
        try {
            tab.Insert();
            codigo = tab.FieldByName(QStringLiteral("codcliente")).toInt();
            PreencheCampos(tab, cliente);
            tab.SetCampo(QStringLiteral("codcliente"), codigo);
            // Without a document only the code the service holds finds this client again. So
            // the service learns it before the row is committed, and without its answer no row
            // is made: the order waits for the next pass instead of leaving a row that no
            // later order could find (a run killed between the two leaves none either).
            if (cliente.ID > 0 && cliente.Cnpjcpf.trimmed().isEmpty()) {
                reportado = true;
                recebido = reportaCliente(cliente, codigo, CnpjEmitente(dm), http, funcao);
            }
            if (recebido)
                tab.ApplyUpdates();
        } catch (const EErro& e) {
            tab.Close();
            RegistraFalhaDoPedido(funcao, e.Mensagem());
            throw;
        }
        if (!recebido) {
            tab.Close();
            throw EErro(QStringLiteral("o serviço não recebeu o código do novo cliente (sem "
                                       "documento)"));
        }
    }
    tab.Close();
    if (!reportado)
        reportaCliente(cliente, codigo, CnpjEmitente(dm), http, funcao);
    return codigo;
}

int ClienteDoPedido(TDM1& dm, const TPedido& pedido, const TClienteHttp& http,
                    TClientesDaPassagem& clientes) {
    if (const TCliente* cliente = pedido.Cliente()) {
        // A code that names a row is the answer GetCodCliente would give, without a word to
        // the service.
        if (cliente->Codcliente > 0 && clientes.Existentes.contains(cliente->Codcliente))
            return cliente->Codcliente;
        // The list was fetched before this pass created the client: a later order of it
        // still carries no code, and without a document nothing else would find the row.
        const bool soPeloId = cliente->ID > 0 && cliente->Cnpjcpf.trimmed().isEmpty();
        if (soPeloId && clientes.Resolvidos.contains(cliente->ID))
            return clientes.Resolvidos.value(cliente->ID);
        if (clientes.AntesDoServico)
            clientes.AntesDoServico();
        const int codigo = GetCodCliente(dm, *cliente, http);
        if (soPeloId)
            clientes.Resolvidos.insert(cliente->ID, codigo);
        return codigo;
    }
    if (pedido.Codcliente > 0 && clientes.Existentes.contains(pedido.Codcliente))
        return pedido.Codcliente;
    int codigo = 0;
    if (pedido.Codcliente > 0) {
        codigo = procuraCliente(dm.TabCliente, QStringLiteral("codcliente = :codcliente"),
                                {{QStringLiteral("codcliente"), pedido.Codcliente}});
        dm.TabCliente.Close();
    }
    if (codigo <= 0)
        throw EErro(QStringLiteral("recebido sem o cliente"));
    return codigo;
}

} // namespace importador
