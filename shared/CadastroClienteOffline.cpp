/*
 * Keeps one client record being edited offline, together with the queries it needs: the record
 * itself in TabCliente with cached updates, the city list, three PDV settings, the next form code
 * and a lookup for duplicate documents. Fields are filled through PreparaRegistro, DefineCidade
 * and DefineDocumento; Confirma then writes them or Cancela drops them. The settings count only
 * after LeConfiguracao has opened their query, and until then each reads false. Confirma writes
 * only a complete record whose document no other client holds.
 */
#include "shared/CadastroClienteOffline.h"

#include "shared/Documentos.h"

TCadastroClienteOffline::TCadastroClienteOffline(TConexao& conexao)
    : TabCliente(conexao,
                 QStringLiteral(
                     "select codcliente, codcidade, razaosocialnome, nomefantasia, contato, cep,"
                     " logradouro, numero, complemento, bairro, telefone, celular,"
                     " inscricaoestadualrg, email, observacao, datacadastro, cnpjcpf, inativo,"
                     " nascimento, pontoreferencia, codigoficha, orgaoemissor, ufexpeditor"
                     " FROM cliente c where c.codcliente =:codcliente")),
      QListaCidade(conexao, QStringLiteral("select codcidade, cast(nomecidade || ' - ' || uf as "
                                           "varchar(50)) as nomecidade, uf, codigomunicipio,"
                                           " exterior from cidade order by nomecidade,uf")),
      QConfiguracao(conexao, QStringLiteral("select pdvdatanascimentoclienteobrigatoria,"
                                            " pdvtelefoneclienteobrigatorio,"
                                            " pdvexibecodfichacliente"
                                            " from configuracao c, configuracao2 as c2")),
      QProximoCodFicha(conexao, QStringLiteral("SELECT coalesce(MAX(CODIGOFICHA),0)+1 as "
                                               "codigoficha FROM CLIENTE")),
      QVerificaCnpj(conexao, QStringLiteral("select codcliente from cliente c"
                                            " where c.codcliente <> :codcliente"
                                            " and (c.cnpjcpf =:cnpjformatado or"
                                            " c.cnpjcpf =:cnpjsemformatar)")) {
    // Edits stay local until ApplyUpdates in Confirma; Cancela discards them. The updates target
    // the table cliente by the key codcliente.
    TabCliente.CachedUpdates = true;
    TabCliente.SetTabelaAtualizacao(QStringLiteral("cliente"), QStringLiteral("codcliente"));
}

bool TCadastroClienteOffline::configuracao(const QString& coluna) const {
    // While the query is closed or empty every setting reads false.
    return QConfiguracao.Active() && !QConfiguracao.IsEmpty() &&
           QConfiguracao.FieldByName(coluna).toBool();
}

bool TCadastroClienteOffline::NascimentoObrigatorio() const {
    return configuracao(QStringLiteral("pdvdatanascimentoclienteobrigatoria"));
}

bool TCadastroClienteOffline::TelefoneObrigatorio() const {
    return configuracao(QStringLiteral("pdvtelefoneclienteobrigatorio"));
}

bool TCadastroClienteOffline::ExibeCodFicha() const {
    return configuracao(QStringLiteral("pdvexibecodfichacliente"));
}

void TCadastroClienteOffline::LeConfiguracao() {
    QConfiguracao.Close();
    QConfiguracao.Open();
}

void TCadastroClienteOffline::PreparaRegistro(const QString& nome, const QString& cpf) {
    // Only a record being inserted gets a form code, and only when the setting shows the code. An
    // empty name or document leaves that field unchanged.
    if (TabCliente.Estado() == TEstadoDataset::Inserindo && ExibeCodFicha())
        TabCliente.SetCampo(QStringLiteral("codigoficha"), ProximoCodFicha());
    if (!nome.isEmpty())
        TabCliente.SetCampo(QStringLiteral("razaosocialnome"), nome);
    if (!cpf.isEmpty())
        TabCliente.SetCampo(QStringLiteral("cnpjcpf"), cpf);
}

void TCadastroClienteOffline::ReabreListaCidade() {
    QListaCidade.Close();
    QListaCidade.Open();
}

// The query is reopened so that each call reflects the saved clients. coalesce makes an empty
// table give 1.
int TCadastroClienteOffline::ProximoCodFicha() {
    QProximoCodFicha.Close();
    QProximoCodFicha.Open();
    return QProximoCodFicha.FieldByName(QStringLiteral("codigoficha")).toInt();
}

void TCadastroClienteOffline::DefineCidade(int codcidade) {
    // Zero or a negative code stores null, and Completo then rejects the record.
    TabCliente.SetCampo(QStringLiteral("codcidade"),
                        codcidade > 0 ? QVariant(codcidade) : QVariant());
}

void TCadastroClienteOffline::DefineDocumento(const QString& digitado) {
    TabCliente.SetCampo(QStringLiteral("cnpjcpf"), FormataCnpjCpf(digitado, true));
}

bool TCadastroClienteOffline::Completo() const {
    // The document must validate first. The CEP is counted by its digits only, so "12345-678" has
    // 8 and passes.
    if (!ValidaCnpjCpf(TabCliente.AsString(QStringLiteral("cnpjcpf"))))
        return false;
    auto vazio = [this](const char* coluna) {
        return TabCliente.AsString(QString::fromLatin1(coluna)).trimmed().isEmpty();
    };
    const QString cep = SoDigitos(TabCliente.AsString(QStringLiteral("cep"))).trimmed();
    if (vazio("razaosocialnome") || vazio("logradouro") || vazio("numero") || vazio("bairro") ||
        TabCliente.FieldByName(QStringLiteral("codcidade")).toInt() <= 0 || cep.size() != 8)
        return false;
    if (NascimentoObrigatorio() && TabCliente.FieldByName(QStringLiteral("nascimento")).isNull())
        return false;
    return !(TelefoneObrigatorio() && vazio("telefone"));
}

bool TCadastroClienteOffline::DocumentoJaCadastrado(const QString& digitado) {
    QVerificaCnpj.Close();
    // Excludes the record itself, so saving an existing client does not find its own document.
    // Both the formatted and the digits-only forms are looked up.
    QVerificaCnpj.SetParametro(QStringLiteral("codcliente"),
                               TabCliente.FieldByName(QStringLiteral("codcliente")));
    QVerificaCnpj.SetParametro(QStringLiteral("cnpjformatado"), FormataCnpjCpf(digitado, true));
    QVerificaCnpj.SetParametro(QStringLiteral("cnpjsemformatar"), SoDigitos(digitado));
    QVerificaCnpj.Open();
    return QVerificaCnpj.FieldByName(QStringLiteral("codcliente")).toInt() > 0;
}

TCadastroClienteOffline::TResultado
TCadastroClienteOffline::Confirma(const QString& documentoDigitado) {
    // Completeness is checked before the lookup, so the query runs only for a complete record.
    if (!Completo())
        return TResultado::Incompleto;
    if (DocumentoJaCadastrado(documentoDigitado))
        return TResultado::DocumentoJaCadastrado;
    TabCliente.ApplyUpdates();
    return TResultado::Gravado;
}

void TCadastroClienteOffline::Cancela() {
    TabCliente.Cancel();
}

int TCadastroClienteOffline::CodCliente() const {
    return TabCliente.FieldByName(QStringLiteral("codcliente")).toInt();
}
