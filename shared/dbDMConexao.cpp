/*
 * Builds a second connection and its four start-up queries, and AtivarDB runs those queries once.
 * The constructor binds each dataset to DBPostgres with its fixed SQL. AtivarDB copies the main
 * connection's server settings onto DBPostgres, connects, and opens each query in turn. It then
 * closes them all and disconnects. An EErro at any step is caught, everything is closed, and the
 * message goes to GravaLogErro with an alert.
 */
#include "shared/dbDMConexao.h"

#include "dto/Erro.h"
#include "shared/uFuncoesUteis.h"

namespace {

// AtivarDB calls RemoveCondicao and then SetCondicao with a codfuncionario condition before
// opening this query, and it binds no :usuario or :senha value itself.
const char* const SqlFuncionarioLogado =
    "select f.codfuncionario, f.codcidade, f.nome as nomefuncionario, f.cpf, f.rg, "
    "f.logradouro, f.numero, f.bairro, f.cep, f.telefone as telefone01, f.celular as telefone02, "
    "f.email, f.datanascimento, f.usuario, f.senha, f.administrador from funcionario f "
    "where f.usuario = :usuario and f.senha = :senha";

// The two tables are listed with no join condition, so the result is their cross product. One row
// in each gives one row, while an empty configuracao2 gives no rows even when configuracao has
// one.
const char* const SqlConfiguracao =
    "select c1.supervisor, c2.retaguardasupervisor, c1.pdvsenhafecharoperador, "
    "c2.retaguardasenhafecharoperador, c1.zerarsuprimentoaofecharoperador, "
    "c2.retaguardazerarsuprimentoaofecharoperador, c1.pdvgravasupsangrialivrocaixa, "
    "c2.retaguardagravasupsangrialivrocaixa, c1.pdvcodplanocontasangria, "
    "c2.retaguardacodplanocontasangria, c1.pdvcodplanocontasuprimento, "
    "c2.retaguardacodplanocontasuprimento, c1.pdvusarsaldolivrocaixasangria, "
    "c2.retaguardausarsaldolivrocaixasangria, c1.suprimentosangriacomsenha, "
    "c2.retaguardasuprimentosangriacomsenha, c1.senhaverificarsaldooperador, "
    "c2.retaguardasenhaverificarsaldooperador, c1.retiradadecaixaobrigatorio, "
    "c2.retaguardaretiradadecaixaobrigatorio, c1.valormaximocaixa, "
    "c2.retaguardavalormaximocaixa, c1.suprimentosangria2vias, "
    "c2.retaguardasuprimentosangria2vias, c1.pdvcontasareceber, c2.restcodplanocontasangria, "
    "c2.restcodplanocontasuprimento, c2.restgravasupsangrialivrocaixa, c1.operadorrestaurante, "
    "c2.restsuprimentosangria2vias, c1.pdvlogorelatorio, c1.linhacupomtroca01, "
    "c1.linhacupomtroca02, c1.linhacupomtroca03, c1.naoimprimipromissoriapdv, "
    "c1.pdvexibirlimiteclientepromissoria, c1.pdvexibirsaldodevedorpromissoria, "
    "c1.pdvpromissoriaprazomod02, c1.guiacontroleentrega, c1.pdvperguntaimprimircupom, "
    "c1.pdvperguntaimprimirdiretononao, c1.pdvgerencialtrocosolidario, c1.pdvtouch, "
    "c1.pdvusacartaosenhaadm, c2.retaguardausacartaosenhaadm, c1.pdvprefixocartao, "
    "c2.retaguardalogorelatorio, c1.pdvvisualizarimpressoes, c2.retaguardavisualizarimpressoes, "
    "c1.saircomesc, c1.pdvdatanascimentoclienteobrigatoria, c1.pdvtelefoneclienteobrigatorio, "
    "c2.pdvexibecodfichacliente, c1.pdvdestacarclientebloqueadoaopesquisar, "
    "c2.pdvnaoexibirclientebloqueado, c1.utilizarbaixaestoquerestaurante, c1.restaurante, "
    "c1.utilizabaixaautomaticacomposicao, c1.prodbaixardireto, c1.estoquenegativo, "
    "c1.alertaquantidademaxima, c2.restlogorelatorio, c1.reduziricmsbasepiscofins, "
    "c1.pdvexibirdescontoacrescimoitem, c1.pdvimprimiemumalinha, c1.rel_danfcasasdecimais, "
    "c1.pdvlogodanfe, c1.rel_algutalogo, c1.rel_larguralogo, c1.rel_largura, c1.rel_margemtopo, "
    "c1.rel_margemfundo, c1.rel_margemesquerda, c1.rel_margemdireita, "
    "c2.rest_supsang_motivo_obrigatorio, c2.rest_supsang_informa_planoconta, "
    "c2.restvalorsangriazerado, c2.caminhocopiaxmlnfce, c2.senhaadmalterarcadastrobairro, "
    "c2.visualizarimpressaorestaurante, c2.restconferirfechamentobrigatorio, "
    "c2.rest_supsang_informa_cliente, c2.rest_quitar_todas_contas_a_receber_no_suprimento "
    "from configuracao c1, configuracao2 c2";

// danftipo is cast to VARCHAR(30), so the column arrives as text whatever type it is stored as.
const char* const SqlConfiguracaoNFCe =
    "SELECT codconfiguracao, certificadocaminho, certificadosenha, certificadonumerodeserie, "
    "certificadotipoemissao, geralatualizarxml, geralexibirerroschemas, geralformatoalerta, "
    "geralmodelodf, geralversaodf, geralidtoken, geraltoken, geralsalvar, geralretiraracentos, "
    "geralpathsalvar, geralpathschemas, webservicesuf, webservicesambiente, "
    "webservicesvisualizar, webservicessalvarsoap, webservicesajustaraut, webservicesaguardar, "
    "webservicestentativas, webservicesintervalo, arquivossalvar, arquivospastamensal, "
    "arquivosaddliteral, arquivosemissaopathnfe, arquivossalvarpathevento, "
    "arquivossepararporcnpj, arquivospathnfe, arquivospathcan, arquivospathinul, "
    "arquivospathdpec, arquivospathcce, arquivospathevento, emailhost, emailport, emailuser, "
    "emailpass, emailassunto, emailssl, emailmsg, CAST(danftipo AS VARCHAR(30)) AS danftipo, "
    "arquivosepararpormodelo, senhacertificado, qtdemcontigencia, temposaidacontigencia, "
    "naoentraremcontingencia, viascontingencia, exibirmsgalertaexcecao, "
    "naoatualizarnotascontingencia, motivopadraocancelamento, certificadopfx, senhapfx, "
    "sincrono, zipado FROM configuracaonfce";

// Inner joins leave out an emitter whose codcidade or codregime has no match. regimetrib comes
// from the regime's name: a nomeregime containing 'Simples' gives 1 and any other gives 3, and
// PostgreSQL's like is case-sensitive, so 'simples' gives 3.
const char* const SqlEmitente =
    "select e.codemitente, e.codcidade, e.razaosocial, e.nomefantasia, e.responsavel, e.cep, "
    "e.logradouro, e.numero, e.complemento, e.bairro, e.telefone, e.fax, e.celular, e.cnpjcpf, "
    "e.inscricaoestadualrg, e.inscricaomunicipal, e.email, e.site, e.cnaeprimario, "
    "e.cnaesecundario, rg.nomeregime, c.nomecidade, c.uf, c.codigomunicipio, e.codregime, "
    "e.dataliberacao, e.dataultimaabertura, e.versaosistema, e.versaobanco, e.versaosintegra, "
    "e.versaospedicms, e.versaospedpiscofins, e.versaovarelopdv, e.cpfresponsavel, e.cei, "
    "1058 as codpais, 'BRASIL' AS nomepais, '' as iest, "
    "case when (rg.nomeregime like '%Simples%') then 1 else 3 end as regimetrib, e.farmacia "
    "from emitente e inner join cidade c on c.codcidade=e.codcidade "
    "inner join regimetributario rg on rg.codregime=e.codregime";
} // namespace

// DBPostgres is declared before the datasets in TDMConexao, so it is built first and each dataset
// is bound to a connection that already exists.
TDMConexao::TDMConexao()
    : DBPostgres(QStringLiteral("DBPostgres"), QStringLiteral("VareloRetaguarda")),
      QFuncionarioLogado(DBPostgres, QString::fromUtf8(SqlFuncionarioLogado)),
      QConfiguracao(DBPostgres, QString::fromUtf8(SqlConfiguracao)),
      QConfiguracaoNFCe(DBPostgres, QString::fromUtf8(SqlConfiguracaoNFCe)),
      TabEmitente(DBPostgres, QString::fromUtf8(SqlEmitente)) {
    // AtivarDB copies server, port, database, password and SSL settings from the main connection
    // but not the user, so this name is the one this connection logs in with.
    DBPostgres.User = QStringLiteral("postgres");
}

void AtivarDB(TDMConexao& dm, const TConexao& principal, int codigoFuncionario) {
    try {
        // Dropped first, so the values copied below take effect on the following Connect rather
        // than on a connection already open.
        dm.DBPostgres.Disconnect();
        dm.DBPostgres.Database = principal.Database;
        dm.DBPostgres.Port = principal.Port;
        dm.DBPostgres.Password = principal.Password;
        dm.DBPostgres.Server = principal.Server;
        // The SSL mode and certificate are copied too, so this connection uses the same SSL
        // settings as the main one.
        dm.DBPostgres.ModoSsl = principal.ModoSsl;
        dm.DBPostgres.CertificadoSsl = principal.CertificadoSsl;
        dm.DBPostgres.Connect();

        dm.QFuncionarioLogado.Close();
        dm.QFuncionarioLogado.RemoveCondicao();
        // The employee code given by the caller is bound as :codfuncionario.
        dm.QFuncionarioLogado.SetCondicao(QStringLiteral("codfuncionario = :codfuncionario"),
                                          {{QStringLiteral("codfuncionario"), codigoFuncionario}});
        dm.QFuncionarioLogado.Open();
        // Closing before each Open makes the query run anew on the connection just made.
        dm.QConfiguracao.Close();
        dm.QConfiguracao.Open();
        dm.QConfiguracaoNFCe.Close();
        dm.QConfiguracaoNFCe.Open();
        dm.TabEmitente.Close();
        dm.TabEmitente.Open();
        // Nothing reads these rows after start-up: the connection is not kept busy.
        dm.QFuncionarioLogado.Close();
        dm.QConfiguracao.Close();
        dm.QConfiguracaoNFCe.Close();
        dm.TabEmitente.Close();
        dm.DBPostgres.Disconnect();
    } catch (const EErro& e) {
        // Only EErro is caught; any other exception leaves this function without these closes. On
        // EErro, everything is closed and disconnected, so a failure at any step leaves no query
        // or connection open.
        dm.QFuncionarioLogado.Close();
        dm.QConfiguracao.Close();
        dm.QConfiguracaoNFCe.Close();
        dm.TabEmitente.Close();
        dm.DBPostgres.Disconnect();
        // The error is logged under the module ConexaoBanco and shown as an alert. GravaLogErro
        // skips both when this thread asked to report each entry once and already reported this
        // one.
        GravaLogErro(QStringLiteral("ConexaoBanco"), QString(), QStringLiteral("AtivarDB"),
                     e.Mensagem(), true);
    }
}
