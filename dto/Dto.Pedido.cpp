/*
 * Keeps an order consistent while it is edited and describes it for the JSON layer. TPedido owns
 * its client and payment form through unique_ptr, and its lines and instalments in TLista.
 * AddProduto and ApagarProduto keep QtdProduto and QtdTotal in step, but only AddProduto then
 * recomputes the totals through TotalizaPedido. DescontoTotal and ValorSemDesconto pass their sums
 * through ArredondaABNT, the two-place ties-to-even rounding defined here.
 */
#include "dto/Dto.Pedido.h"

#include <cfenv>
#include <cmath>
#include <stdexcept>

namespace {

double SomaDescontosItens(const TLista<TProdutoPedido>& produtos) {
    double soma = 0;
    for (const TProdutoPedido* p : produtos)
        soma += p->Descontoitem;
    return soma;
}

} // namespace

// Rounds the magnitude and restores the sign at the end, so -2.345 gives -2.34 just as 2.345 gives
// 2.34. NaN and infinities are returned as they are, before the rounding mode is changed.
double ArredondaABNT(double valor) {
    if (!std::isfinite(valor))
        return valor;
    // The digit arithmetic below assumes round-to-nearest; the caller's mode comes back after.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double a = std::fabs(valor);
    // Splitting off the tens keeps r below 10, so r*100*1e9 stays under 1e12, inside the range
    // where doubles hold whole numbers exactly.
    const double t = std::trunc(a / 10);
    const double r = (a / 10 - t) * 10; // units digit and decimals
    // Nine decimal places, halves away from zero, so that 234.49999999999997 counts as 234.5.
    const double y = std::round(r * 100 * 1e9) / 1e9;
    double n = std::trunc(y);
    const double d = std::trunc((y - n) * 100); // the two digits after the second decimal
    // Worked case 2.345: y is 234.5, n is 234 and d is 50, a tie. Because n is even and y10 (2345)
    // has no fraction, n stays and the result is 2.34. An odd n, as with 2.355, goes up to 236.
    if (d > 50) {
        n += 1;
    } else if (d == 50) {
        if (std::fmod(n, 2) != 0) {
            n += 1;
        } else {
            // y10 is the value times 1000, so any fraction left means digits follow the 5. For
            // example, 2.34501 gives y10 2345.01 and rounds up to 2.35. Remnants under 0.00001 of
            // y10, that is below 1e-8 of the value, are ignored.
            const double y10 = y * 10;
            if (y10 - std::trunc(y10) > 0.00001)
                n += 1;
        }
    }
    const double resultado = 10 * t + n / 100;
    std::fesetround(modo);
    return valor < 0 ? -resultado : resultado;
}

// The assignment deletes any earlier client. A null client leaves Codcliente and Idcliente as they
// were; otherwise the client's ID goes into Idcliente.
void TPedido::setCliente(std::unique_ptr<TCliente> valor) {
    FCliente = std::move(valor);
    if (FCliente) {
        Codcliente = FCliente->Codcliente;
        Idcliente = FCliente->ID;
    }
}

void TPedido::setFormaPagamento(std::unique_ptr<TFormaPagamento> valor) {
    FFormaPagamento = std::move(valor);
    Codformapagamento = FFormaPagamento ? FFormaPagamento->Codformapagamento : 0;
}

// A null line is ignored. Before it is stored, the line takes the order's current Idapp and
// Codpedidovenda.
void TPedido::AddProduto(std::unique_ptr<TProdutoPedido> produto) {
    if (!produto)
        return;
    produto->Idpedidoapp = Idapp;
    produto->Codpedidovenda = Codpedidovenda;
    // The product's code says whether the product is on the order; the line's own code finds
    // the line to replace. When they disagree and no line matches, the line is added.
    int existente = -1;
    if (ProdutoExiste(produto->Produto())) {
        for (int i = 0; i < Produtos.Count(); ++i) {
            if (Produtos[i]->Codproduto == produto->Codproduto) {
                existente = i;
                break;
            }
        }
    }
    if (existente >= 0) {
        // The old quantity is read before Replace frees that line. Replacing quantity 3 with 5
        // when QtdTotal is 10 gives 12; QtdProduto is unchanged because the number of lines is the
        // same.
        QtdTotal = QtdTotal - Produtos[existente]->Quantidade;
        QtdTotal = QtdTotal + produto->Quantidade;
        Produtos.Replace(existente, std::move(produto));
    } else {
        QtdProduto += 1;
        QtdTotal = QtdTotal + produto->Quantidade;
        Produtos.Add(std::move(produto));
    }
    TotalizaPedido();
}

// The order's Idapp is stamped even on an instalment that gets merged and so stays with the
// caller. The totals are not recalculated here.
void TPedido::AddParcela(std::unique_ptr<TParcela>&& parcela) {
    if (!parcela)
        return;
    parcela->Idpedidoapp = Idapp;
    for (TParcela* p : Parcelas) {
        if (p->Indice == parcela->Indice) {
            p->Dataemissao = parcela->Dataemissao;
            p->Datavencimento = parcela->Datavencimento;
            p->Valorparcela = parcela->Valorparcela;
            return;
        }
    }
    Parcelas.Add(std::move(parcela));
}

// A null pointer is ignored. A line with an Id above 0 leaves a TProdutoExcluir carrying that id;
// a line with Id 0 leaves none.
void TPedido::ApagarProduto(const TProdutoPedido* produto) {
    if (!produto)
        return;
    if (produto->Id > 0)
        ProdutosExcluir.Novo()->id = produto->Id;
    // Quantidade is read before Remove may free the line. Valortotalprodutos and the other totals
    // keep their old values until TotalizaPedido runs.
    QtdTotal = QtdTotal - produto->Quantidade;
    Produtos.Remove(produto); // frees it when the order held it
    QtdProduto -= 1;
}

// Sums each line's Valortotal and ValorST without rounding; ValorST is not added into
// Valortotalpedido. For example, lines of 100 and 50 with Acrescimo 10 and Desconto 5 give a
// products total of 150 and an order total of 155.
void TPedido::TotalizaPedido() {
    double total = 0;
    double st = 0;
    for (const TProdutoPedido* p : Produtos) {
        total += p->Valortotal;
        st += p->ValorST;
    }
    Valortotalprodutos = total;
    ValorST = st;
    Valortotalpedido = total + Acrescimo - Desconto;
}

// Adds the line discounts to the order's Desconto and rounds the sum. A sum of 2.505 gives 2.50,
// because the 5 follows an even digit.
double TPedido::DescontoTotal() const {
    return ArredondaABNT(SomaDescontosItens(Produtos) + Desconto);
}

// Adds the discounts back onto the stored Valortotalpedido, which already has Desconto taken off,
// so the result depends on the last TotalizaPedido call. For example, 155 with line discounts of 3
// and a Desconto of 5 gives 163.
double TPedido::ValorSemDesconto() const {
    return ArredondaABNT((Valortotalpedido + SomaDescontosItens(Produtos)) + Desconto);
}

// An index at or past the end gives 0. Instalments of 100, 100 and 50 summed from index 1 give
// 150.
double TPedido::TotalParcelas(int indice) const {
    if (indice < 0)
        throw std::out_of_range("List index out of bounds (" + std::to_string(indice) + ")");
    double soma = 0;
    for (int i = indice; i < Parcelas.Count(); ++i)
        soma += Parcelas[i]->Valorparcela;
    return soma;
}

TProdutoPedido* TPedido::LocalizaProduto(const TProduto* produto) const {
    if (!produto)
        return nullptr;
    for (TProdutoPedido* p : Produtos)
        if (p->Codproduto == produto->Codproduto)
            return p;
    return nullptr;
}

bool TPedido::ProdutoExiste(const TProduto* produto) const {
    return LocalizaProduto(produto) != nullptr;
}

bool TPedido::ParcelaExiste(const TParcela* parcela) const {
    if (!parcela)
        return false;
    for (const TParcela* p : Parcelas)
        if (p->Indice == parcela->Indice)
            return true;
    return false;
}

double TPedido::QtdLancada(const TProduto* produto) const {
    const TProdutoPedido* p = LocalizaProduto(produto);
    return p ? p->Quantidade : 0;
}

const TDescritor& TProdutoExcluir::DescritorClasse() {
    using C = TProdutoExcluir;
    static const TDescritor d =
        TConstrutorDescritor<C>("TProdutoExcluir", true).Inteiro("id", &C::id, "id").Fim();
    return d;
}

// FCliente and FFormaPagamento are private but can be named here because this is a member
// function. They are registered with a null key, while the other entries each carry a lowercase
// one.
const TDescritor& TPedido::DescritorClasse() {
    using C = TPedido;
    static const TDescritor d =
        TConstrutorDescritor<C>("TPedido", true)
            .Real("Acrescimo", &C::Acrescimo, "acrescimo")
            .Real("AcrescimoPerc", &C::AcrescimoPerc, "acrescimoperc")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Inteiro("Codcliente", &C::Codcliente, "codcliente")
            .Inteiro("Codformapagamento", &C::Codformapagamento, "codformapagamento")
            .Inteiro("Codpedidovenda", &C::Codpedidovenda, "codpedidovenda")
            .Inteiro("Codvendedor", &C::Codvendedor, "codvendedor")
            .Texto("Condicional", &C::Condicional, "condicional")
            .DataHora("Dataentrega", &C::Dataentrega, "dataentrega", true)
            .DataHora("Datapedido", &C::Datapedido, "datapedido", true)
            .Real("Desconto", &C::Desconto, "desconto")
            .Real("DescontoPerc", &C::DescontoPerc, "descontoperc")
            .Texto("Faturamento", &C::Faturamento, "faturamento")
            .DataHora("Horapedido", &C::Horapedido, "horapedido", true)
            .Inteiro("Idapp", &C::Idapp, "idapp")
            .Inteiro("Idcliente", &C::Idcliente, "idcliente")
            .Texto("Observacao", &C::Observacao, "observacao")
            .Texto("Razaosocialnome", &C::Razaosocialnome, "razaosocialnome")
            .Texto("Status", &C::Status, "status")
            .Booleano("Stpedido", &C::Stpedido, "stpedido")
            .Texto("Tipo", &C::Tipo, "tipo")
            .Booleano("Tipobonificacaoapp", &C::Tipobonificacaoapp, "tipobonificacaoapp")
            .Real("Valortotalpedido", &C::Valortotalpedido, "valortotalpedido")
            .Real("Valortotalprodutos", &C::Valortotalprodutos, "valortotalprodutos")
            .Objeto<TCliente, &C::FCliente>("Cliente", nullptr)
            .ListaInteira<TProdutoPedido, &C::Produtos>("Produtos", "produtos")
            .Real("ValorST", &C::ValorST, "valorst")
            .Objeto<TFormaPagamento, &C::FFormaPagamento>("FormaPagamento", nullptr)
            .Lista<TProdutoExcluir, &C::ProdutosExcluir>("ProdutosExcluir", "produtosexcluir")
            .ListaInteira<TParcela, &C::Parcelas>("Parcelas", "parcelas")
            .Inteiro("QtdProduto", &C::QtdProduto, "qtdproduto")
            .Real("QtdTotal", &C::QtdTotal, "qtdtotal")
            .Inteiro("IdNuvem", &C::IdNuvem, "idnuvem")
            .Texto("NomeVendedor", &C::NomeVendedor, "nomevendedor")
            .Fim();
    return d;
}

const TDescritor& TAtualizaCodpedido::DescritorClasse() {
    using C = TAtualizaCodpedido;
    static const TDescritor d =
        TConstrutorDescritor<C>("TAtualizaCodpedido", true)
            .Inteiro("CodPedido", &C::CodPedido, "codpedido")
            .Inteiro("IdNuvem", &C::IdNuvem, "idnuvem")
            .Texto("CnpjcpfEmitente", &C::CnpjcpfEmitente, "cnpjcpf_emitente")
            .Fim();
    return d;
}
