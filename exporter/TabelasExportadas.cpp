/*
 * Describes each table the exporter sends to the cloud service and turns that description into SQL
 * and into a column-to-field map. An entry names its query (a fixed text, or a change query built
 * from its TConsultaAlteracoes against an offline log table), the list DTO it fills, its endpoint
 * and, when versioned, its version column and TVersao field. TextoConsulta and TextoVersoes
 * produce the SQL. NomesSemPar and CamposDasColunas match a result record's columns to the item
 * class's scalar fields, failing on a column that fills nothing and is not expected to.
 */
#include "exporter/TabelasExportadas.h"

#include "dto/Dto.Cliente.h"
#include "dto/Dto.CodigoBarra.h"
#include "dto/Dto.Configuracao.h"
#include "dto/Dto.FormaPagamento.h"
#include "dto/Dto.Funcionario.h"
#include "dto/Dto.Grupo.h"
#include "dto/Dto.HistoricoPedido.h"
#include "dto/Dto.Marca.h"
#include "dto/Dto.Produto.h"
#include "dto/Dto.TabelaPreco.h"
#include "dto/Dto.TabelaPrecoVendedor.h"
#include "dto/Dto.Vendedor.h"
#include "dto/Dto.VinculoProdutoCfop.h"
#include "dto/Erro.h"

#include <array>
#include <QSqlRecord>

namespace exportador {

// Alias of the window count, shared by the SQL built below and by NomesSemPar, which lists it
// among the columns without a field so that CamposDasColunas accepts it on every change query.
const QString ColunaTotal = QStringLiteral("total_alteracoes");
// Counted by the server in the same execution: the sort that orders the rows has them all
// before the first one leaves, so the count costs little, while a count of its own would run
// the whole query a second time. It comes last, so that the columns keep their places.
const QString ColunaTotalAlteracoes = QStringLiteral(", count(*) over () as ") + ColunaTotal;

namespace {
// One instantiation per list class gives each entry's CriaLista a plain function pointer; the list
// comes back as its TJsonDTO base, the type ApiAtualizaTabela sends.
template <class L> std::unique_ptr<TJsonDTO> cria() {
    return std::make_unique<L>();
}

// Entry order is relied on: IndiceTabela returns positions here and TextoVersoes writes version
// columns in this order. Only ExportaConfiguracao has a fixed Consulta, no Alteracoes and no
// ColunaVersao, so its query has no version filter. Juncoes and Condicoes are read through their
// first character in textoAlteracoes, so they must never be null; Agrupamento may be.
const TTabelaExportada Tabelas[] = {
    {.Nome = "ExportaConfiguracao",
     .Consulta =
         "select c.utilizarmultiplosprecospedidovenda, c.alteracaoprecobalcao, "
         "c.utilizarvendedortabelapreco, c.exibirestoquedispositivo, c.clienteporvendedor, "
         "c.exportaprodutonegativo, c.alterarprecoprodutodispositivo, "
         "c.ultilizardadoscontratuaiscadastrocliente, "
         "c.camposfacultativoscadastroclienteordixmobile, c.utilizaracrescimoindividual, "
         "c.utilizarvalormaxdescontoporvendedorapppedido, c.atualizarcadastroclientevarelo, "
         "c.usarmetodoimagempasta, c2.exportarimagemprodutoordix, "
         "c.ultilizarestoquenegativodispositovos, c2.casasdecimaisquantidadeapp, "
         "c2.ordixpesquisaprodutocodalternativo from configuracao c, configuracao2 c2",
     .CriaLista = &cria<TListaConfiguracao>,
     .Caminho = "/atualizaconfiguracao",
     .LoteUnico = true,
     .Tratamento = TTratamento::ChaveDasImagens},

    {.Nome = "ExportaFormaPagamento",
     .Legenda = "Formas de Pagamento",
     .Alteracoes = {.Tabela = "formapagamento fp",
                    .Chave = "fp.codformapagamento",
                    .Log = "offline_formapagamento",
                    .Colunas = "fp.descricao, fp.tipotratamento, fp.intervalo, fp.parcelas"},
     .CriaLista = &cria<TListaFormaPagamento>,
     .Caminho = "/atualizaformapagamento",
     .ColunaVersao = "versao_formapagamento",
     .CampoVersao = &TVersao::FormaPagamento,
     .LoteUnico = true},

    {.Nome = "ExportaCliente",
     .Legenda = "Clientes",
     .Alteracoes = {.Tabela = "cliente c",
                    .Chave = "c.codcliente",
                    .Log = "offline_cliente",
                    .Juncoes = "left join cidade ci on ci.codcidade = c.codcidade",
                    .Colunas = "c.codvendedor, c.codcidade, c.razaosocialnome, c.nomefantasia, "
                               "c.contato, ci.nomecidade, ci.uf, c.cep, c.logradouro, c.numero, "
                               "c.complemento, c.bairro, c.telefone, c.fax, c.celular, "
                               "c.inscricaoestadualrg, c.inscricaomunicipal, c.email, "
                               "c.cnpjcpf, c.tipopreco, c.exibirnodispositivo, c.inativo, "
                               "c.acrescimoindividual, c.pedidocomst"},
     .CriaLista = &cria<TListaCliente>,
     .Caminho = "/atualizacliente",
     .ColunaVersao = "versao_cliente",
     .CampoVersao = &TVersao::Cliente,
     // The service's own: its id of the client and the sales region it keeps.
     .CamposSemColuna = "id regiao"},

    {.Nome = "ExportaGrupo",
     .Legenda = "Grupo",
     .Alteracoes = {.Tabela = "grupo g",
                    .Chave = "g.codgrupo",
                    .Log = "offline_grupo",
                    .Colunas = "g.codsetor, g.nomegrupo"},
     .CriaLista = &cria<TListaGrupo>,
     .Caminho = "/atualizagrupo",
     .ColunaVersao = "versao_grupo",
     .CampoVersao = &TVersao::Grupo},

    {.Nome = "ExportaMarca",
     .Legenda = "Marca",
     .Alteracoes = {.Tabela = "marca m",
                    .Chave = "m.codmarca",
                    .Log = "offline_marca",
                    .Colunas = "m.marcadescricao"},
     .CriaLista = &cria<TListaMarca>,
     .Caminho = "/atualizamarca",
     .ColunaVersao = "versao_marca",
     .CampoVersao = &TVersao::Marca},

    {.Nome = "ExportaCodigoBarra",
     .Legenda = "Código de Barras",
     .Alteracoes = {.Tabela = "codigobarra cb",
                    .Chave = "cb.codcodigobarra",
                    .Log = "offline_codigobarra",
                    .Colunas = "cb.codproduto, cb.codigobarra"},
     .CriaLista = &cria<TListaCodigoBarra>,
     .Caminho = "/atualizacodigobarra",
     .ColunaVersao = "versao_codigobarra",
     .CampoVersao = &TVersao::CodBarra},

    {.Nome = "ExportaProduto",
     .Legenda = "Produtos",
     .Alteracoes = {.Tabela = "produto p",
                    .Chave = "p.codproduto",
                    .Log = "offline_produto",
                    .Colunas = "p.quantidade, p.descricao, p.aplicacao, p.preco, p.precorevenda, "
                               "p.precorevista, p.mva, p.ncm, p.unidademedida, p.codgrupo, "
                               "p.codalternativoa, p.promocao, p.codmarca, p.pesoparacalculo, "
                               "p.tipo, p.imagem, p.exibirtablet, p.inativo"},
     .CriaLista = &cria<TListaProduto>,
     .Caminho = "/atualizaproduto",
     .ColunaVersao = "versao_produto",
     .CampoVersao = &TVersao::Produto,
     .Tratamento = TTratamento::FotoDoProduto,
     // The picture's file name gives the picture; the group's and the brand's names and the
     // date of the last order are the service's own.
     .ColunasSemCampo = "imagem",
     .CamposSemColuna = "foto grupo marca dataultimopedido"},

    {.Nome = "ExportaTabelaPreco",
     .Legenda = "Tabela de Preco",
     .Alteracoes = {.Tabela = "tabelaprecoproduto tpp",
                    .Chave = "tpp.codtabpreco",
                    .Log = "offline_tabelaprecoproduto",
                    .Juncoes = "inner join tabelapreco tp on tpp.codtabelapreco=tp.codtabelapreco",
                    .Colunas = "tp.codtabelapreco, tp.descricao, tp.regiao, tpp.codproduto, "
                               "tpp.preco, tpp.precofaccao, tpp.precominimo"},
     .CriaLista = &cria<TListaTabelaPreco>,
     .Caminho = "/atualizatabelapreco",
     .ColunaVersao = "versao_tabelapreco",
     .CampoVersao = &TVersao::TabelaPreco},

    {.Nome = "ExportaTabelaPrecoVendedor",
     .Legenda = "Tabela de Preco por Vendedor",
     .Alteracoes = {.Tabela = "tabelaprecovendedor tpv",
                    .Chave = "tpv.codtabelaprecovendedor",
                    .Log = "offline_tabelaprecovendedor",
                    .Colunas = "tpv.codvendedor, tpv.codtabelapreco"},
     .CriaLista = &cria<TListaTabelaPrecoVendedor>,
     .Caminho = "/atualizatabelaprecovendedor",
     .ColunaVersao = "versao_tabelaprecovendedor",
     .CampoVersao = &TVersao::TabelaPrecovendedor},

    {.Nome = "ExportaFuncionario",
     .Legenda = "Funcionarios",
     .Alteracoes = {.Tabela = "funcionario f",
                    .Chave = "f.codfuncionario",
                    .Log = "offline_funcionario",
                    .Colunas = "f.nome, f.usuario, f.senha"},
     .CriaLista = &cria<TListaFuncionario>,
     .Caminho = "/atualizafuncionario",
     .ColunaVersao = "versao_funcionario",
     .CampoVersao = &TVersao::Funcionario},

    {.Nome = "ExportaVendedor",
     .Legenda = "Vendedores",
     .Alteracoes = {.Tabela = "vendedor v",
                    .Chave = "v.codvendedor",
                    .Log = "offline_vendedor",
                    .Colunas = "v.nome, v.codfuncionario, v.ultilizarmultiplosprecostabelapreco, "
                               "v.valormaxdesconto"},
     .CriaLista = &cria<TListaVendedor>,
     .Caminho = "/atualizavendedor",
     .ColunaVersao = "versao_vendedor",
     .CampoVersao = &TVersao::Vendedor},

    {.Nome = "ExportaVinculoProdutoCfop",
     .Legenda = "Vinculo Produto CFOP",
     .Alteracoes = {.Tabela = "vinculoprodutocfop vp",
                    .Chave = "vp.codvinculoprodutocfop",
                    .Log = "offline_vinculoprodutocfop",
                    .Condicoes = "and vp.cstcsosn = '201'",
                    .Colunas = "vp.codproduto, vp.aliquotaicms, vp.mva, vp.ufemissao"},
     .CriaLista = &cria<TListaVinculoProdutoCfop>,
     .Caminho = "/atualizavinculoprodutocfop",
     .ColunaVersao = "versao_vinculoprodutocfop",
     .CampoVersao = &TVersao::ProdutosST},

    // The only one whose columns hold expressions: it groups by the plain columns.
    {.Nome = "ExportaHistoricoPedido",
     .Legenda = "Histórico Pedido",
     .Alteracoes = {.Tabela = "pedidovenda pv",
                    .Chave = "ppv.codprodutopedidovenda",
                    .Log = "offline_produtopedidovenda",
                    .Juncoes = "inner join produtopedidovenda ppv on ppv.codpedidovenda = "
                               "pv.codpedidovenda",
                    .Condicoes = "and ppv.quantidade > 0",
                    .Colunas = "pv.codpedidovenda, pv.codcliente, ppv.codproduto, "
                               "pv.codvendedor, COALESCE(ppv.valorunitario,0) as valorunitario, "
                               "COALESCE(pv.valortotalprodutos,0) as valortotalprodutos, "
                               "COALESCE(pv.valortotalpedido,0) as valortotalpedido, "
                               "COALESCE(pv.datapedido, now()) as datapedido, "
                               "COALESCE(ppv.quantidade,0) as quantidade, pv.idnuvem",
                    .Agrupamento = "pv.codpedidovenda, pv.codcliente, ppv.codproduto, "
                                   "pv.codvendedor, ppv.valorunitario, pv.valortotalprodutos, "
                                   "pv.valortotalpedido, pv.datapedido, ppv.quantidade, "
                                   "pv.idnuvem"},
     .CriaLista = &cria<TListaHistoricoPedido>,
     .Caminho = "/atualizahistoricopedido",
     .ColunaVersao = "versao_historicopedido",
     .CampoVersao = &TVersao::HistoricoPedido},
};

// Splits on spaces, dropping empty parts: "foto grupo marca dataultimopedido" gives four names, a
// text of blanks none.
QStringList nomes(const char* texto) {
    return QString::fromLatin1(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString textoAlteracoes(const TConsultaAlteracoes& c) {
    const QString chave = QLatin1String(c.Chave);
    const QString nome = chave.mid(chave.indexOf(QLatin1Char('.')) + 1);
    // The key's column name is what follows the first dot ("m.codmarca" gives "codmarca"; a key
    // without a dot is used whole). For the brand table this reads "select
    // COALESCE(o.deletado,false) as deletado, case when m.codmarca is null then o.codigo else
    // m.codmarca end as codmarca, m.marcadescricao, count(*) over () as total_alteracoes from
    // marca m ", the code falling back to the log's when the row is gone.
    QString sql = QStringLiteral("select COALESCE(o.deletado,false) as deletado, case when %1 is "
                                 "null then o.codigo else %1 end as %2, %3%4 from %5 ")
                      .arg(chave, nome, QLatin1String(c.Colunas), ColunaTotalAlteracoes,
                           QLatin1String(c.Tabela));
    if (*c.Juncoes)
        sql += QLatin1String(c.Juncoes) + QLatin1Char(' ');
    // With :versao above -1 only rows whose log id is greater pass, so table rows without a log
    // entry drop out; at -1 every row passes this test. The first case drops log rows marked not
    // deleted whose table row is absent.
    sql += QStringLiteral("full join %1 o on o.codigo=%2 where case when o.deletado = false and "
                          "%2 is null then false else true end and case when :versao > -1 then "
                          "o.id > :versao else true end")
               .arg(QLatin1String(c.Log), chave);
    // Condicoes carries its own leading "and", since it follows the WHERE's last test directly.
    if (*c.Condicoes)
        sql += QLatin1Char(' ') + QLatin1String(c.Condicoes);
    // Grouping on the log code, its flag and every selected column folds several log entries of
    // one record into one row; the window count, taken after grouping, counts these rows. Without
    // Agrupamento the column list doubles as the group list, which holds only while Colunas are
    // plain columns. Deleted rows sort ahead of those marked not deleted.
    sql += QStringLiteral(" group by o.deletado, o.codigo, %1, %2 order by o.deletado desc")
               .arg(chave, QLatin1String(c.Agrupamento ? c.Agrupamento : c.Colunas));
    return sql;
}

// The log table's highest id, 0 when the log is empty: "(select COALESCE(max(id),0) from
// offline_grupo) as versao_grupo".
QString colunaVersao(const char* log, const char* coluna) {
    return QStringLiteral("(select COALESCE(max(id),0) from %1) as %2")
        .arg(QLatin1String(log), QLatin1String(coluna));
}
} // namespace

// A view of the static array, whose entries keep their addresses for the whole run; IndiceTabela
// depends on that.
std::span<const TTabelaExportada> TabelasExportadas() {
    return Tabelas;
}

// Exact, case-sensitive match on Nome; an unknown name raises EErro.
const TTabelaExportada& TabelaExportada(std::string_view nome) {
    for (const TTabelaExportada& t : Tabelas)
        if (nome == t.Nome)
            return t;
    throw EErro(QStringLiteral("Tabela exportada desconhecida: %1")
                    .arg(QLatin1String(nome.data(), qsizetype(nome.size()))));
}

// Matches by address, not content, so only a reference into the array works:
// TabelaExportada("ExportaGrupo") gives 3, while a copy of that entry raises EErro.
std::size_t IndiceTabela(const TTabelaExportada& tabela) {
    const std::span<const TTabelaExportada> todas = TabelasExportadas();
    for (std::size_t i = 0; i < todas.size(); ++i)
        if (&todas[i] == &tabela)
            return i;
    throw EErro(
        QStringLiteral("%1 não está entre as tabelas exportadas").arg(QLatin1String(tabela.Nome)));
}

// A non-null Alteracoes.Tabela selects the built change query, which holds the :versao parameter;
// otherwise the fixed Consulta, read as UTF-8.
QString TextoConsulta(const TTabelaExportada& tabela) {
    return tabela.Alteracoes.Tabela ? textoAlteracoes(tabela.Alteracoes)
                                    : QString::fromUtf8(tabela.Consulta);
}

// One row of subqueries: the emitter's log first, then one column per entry with a ColunaVersao,
// in array order; with the entries above that makes 13 columns.
QString TextoVersoes() {
    QStringList colunas{colunaVersao(LogEmitente, ColunaVersaoEmitente)};
    for (const TTabelaExportada& t : Tabelas)
        if (t.ColunaVersao)
            colunas << colunaVersao(t.Alteracoes.Log, t.ColunaVersao);
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "));
}

// For ExportaProduto: columns imagem and total_alteracoes; fields foto, grupo, marca,
// dataultimopedido, CampoEmitente and CampoVersao. The emitter field is added for every table, the
// total column only for change queries.
TNomesSemPar NomesSemPar(const TTabelaExportada& tabela) {
    TNomesSemPar r{nomes(tabela.ColunasSemCampo), nomes(tabela.CamposSemColuna)};
    if (tabela.Alteracoes.Tabela)
        r.Colunas << ColunaTotal;
    r.Campos << QLatin1String(CampoEmitente);
    if (tabela.ColunaVersao)
        r.Campos << QLatin1String(CampoVersao);
    return r;
}

// Only the record's field names are read, not its values, so the map of one record serves every
// row of its query. Fields no column fills are not checked here.
std::vector<std::pair<int, const TCampo*>>
CamposDasColunas(const TTabelaExportada& tabela, const QSqlRecord& linha, const TDescritor& item) {
    const QStringList semCampo = NomesSemPar(tabela).Colunas;
    std::vector<std::pair<int, const TCampo*>> mapa;
    for (int i = 0; i < linha.count(); ++i) {
        const QString coluna = linha.fieldName(i);
        const TCampo* campo = nullptr;
        // Matches on ChaveEscrita in any letter case, skipping nested objects and lists, so a
        // column can fill only a scalar; the first match wins.
        for (const TCampo& c : item.Campos)
            if (c.Escalar() &&
                coluna.compare(QLatin1String(c.ChaveEscrita), Qt::CaseInsensitive) == 0) {
                campo = &c;
                break;
            }
        // A matching column is mapped even when also listed as having no field; an unmatched,
        // unlisted column raises EErro naming table, column and class instead of being dropped.
        if (campo)
            mapa.emplace_back(i, campo);
        else if (!semCampo.contains(coluna, Qt::CaseInsensitive))
            throw EErro(QStringLiteral("Tabela exportada %1: a coluna %2 da consulta não "
                                       "preenche nenhum campo de %3")
                            .arg(QLatin1String(tabela.Nome), coluna, QLatin1String(item.Classe)));
    }
    return mapa;
}

} // namespace exportador
