// The JSON of the service: reading a 500-order list (ten lines each) and writing a 500-client
// batch, each beside plain RapidJSON parsing and writing the same text in the same run. After
// the Google Benchmark table, the two ratios beside their targets.
#include "bench/Alvo.h"
#include "dto/Dto.Cliente.h"
#include "dto/Dto.Pedido.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <limits>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// The same issuer string goes into every order and every client, so both texts carry it.
const char* const Emitente = "12.345.678/0001-90";

// The accented literals below are written as escaped UTF-8 bytes and pass through here, so their
// multi-byte sequences are read as UTF-8.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One order whose app id is n and whose cloud id is 100000 + n, with one client, one payment form,
// ten product lines and two installments; apart from those ids, the 500 orders are alike.
std::unique_ptr<TPedido> Pedido(int n) {
    auto p = std::make_unique<TPedido>();
    p->CnpjcpfEmitente = Emitente;
    p->Codvendedor = 3;
    p->Datapedido = EncodeDateTime(QDate(2024, 3, 5));
    p->Horapedido = EncodeDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
    p->Idapp = n;
    p->IdNuvem = 100000 + n;
    p->Observacao = U("Entregar ap\xC3\xB3s as 14h");
    p->Razaosocialnome = U("Padaria S\xC3\xA3o Jo\xC3\xA3o Ltda");
    p->Status = "A";
    auto c = std::make_unique<TCliente>();
    c->Bairro = "Centro";
    c->Cnpjcpf = "123.456.789-09";
    c->Logradouro = "Rua das Flores";
    c->Nomecidade = U("S\xC3\xA3o Paulo");
    c->Razaosocialnome = p->Razaosocialnome;
    c->ID = n;
    p->setCliente(std::move(c));
    auto fp = std::make_unique<TFormaPagamento>();
    fp->Codformapagamento = 2;
    fp->Descricao = "Boleto 30/60";
    p->setFormaPagamento(std::move(fp));
    // Line i has quantity 1.5 + i and unit price 12.5 + i, and its total is their product; for i =
    // 0 that is 1.5 × 12.5 = 18.75.
    for (int i = 0; i < 10; ++i) {
        auto l = std::make_unique<TProdutoPedido>();
        auto produto = std::make_unique<TProduto>();
        produto->Codproduto = 1000 + i;
        produto->Descricao = U("P\xC3\xA3o franc\xC3\xAAs");
        produto->Preco = 12.5 + i;
        produto->Unidademedida = "KG";
        produto->CodigodeBarras.Novo()->Codigobarra = "7891234567895";
        l->setProduto(std::move(produto));
        l->Quantidade = 1.5 + i;
        l->Valorunitario = 12.5 + i;
        l->Valortotal = l->Quantidade * l->Valorunitario;
        p->AddProduto(std::move(l));
    }
    // The installments fall 30 and 60 date units after Datapedido, and each is half of
    // Valortotalpedido as it stands once the ten lines have been added.
    for (int i = 0; i < 2; ++i) {
        auto parcela = std::make_unique<TParcela>();
        parcela->Indice = i;
        parcela->Dataemissao = p->Datapedido;
        parcela->Datavencimento = p->Datapedido + 30 * (i + 1);
        parcela->Valorparcela = p->Valortotalpedido / 2;
        p->AddParcela(std::move(parcela));
    }
    return p;
}

// The order list as the service sends it: a top-level array, keys as they are read.
const QByteArray& TextoPedidos() {
    // Built on the first call and then kept, so every benchmark and ImprimeRazoes parse the very
    // same bytes, and the building stays out of their timings.
    static const QByteArray texto = [] {
        QByteArray t = "[";
        for (int n = 0; n < 500; ++n) {
            if (n > 0)
                t += ',';
            t += Pedido(n)->AsJsonUtf8();
        }
        t += ']';
        // AsJsonUtf8 writes the barcode key with a capital B. Every occurrence is renamed to the
        // lowercase spelling before the text is kept.
        return t.replace("\"codigodeBarras\"", "\"codigodebarras\"");
    }();
    return texto;
}

// 500 clients alike except for Codcliente (1 to 500) and Numero ("0" to "499").
std::unique_ptr<TListaCliente> Clientes() {
    auto lista = std::make_unique<TListaCliente>();
    for (int n = 0; n < 500; ++n) {
        TCliente* c = lista->Items.Novo();
        c->Acrescimoindividual = 2.5;
        c->Bairro = "Centro";
        c->Celular = "(11) 98888-7777";
        c->Cep = "01001-000";
        c->Cnpjcpf = "123.456.789-09";
        c->CnpjcpfEmitente = Emitente;
        c->Codcidade = 3550308;
        c->Codcliente = n + 1;
        c->Email = "cliente@example.com";
        c->Logradouro = U("Avenida S\xC3\xA3o Jo\xC3\xA3o");
        c->Nomecidade = U("S\xC3\xA3o Paulo");
        c->Numero = QString::number(n);
        c->Razaosocialnome = U("Padaria S\xC3\xA3o Jo\xC3\xA3o Ltda");
        c->Uf = "SP";
        c->Versao = 1234;
    }
    return lista;
}

// Each iteration fills a fresh list, so the time includes building the 500 orders and freeing
// them. DoNotOptimize on the count keeps the parse from being dropped.
void LeituraPedidosDTO(benchmark::State& state) {
    const QByteArray& texto = TextoPedidos();
    for (auto _ : state) {
        TListaPedido lista;
        lista.SetAsJsonUtf8(texto);
        benchmark::DoNotOptimize(lista.Items.Count());
    }
    state.SetBytesProcessed(state.iterations() * texto.size());
}

// The UTF-8 to QString conversion happens once, outside the loop, so only SetAsJson is timed.
// Bytes processed still count the UTF-8 size, which keeps its rate comparable with the other two
// readers.
void LeituraPedidosDTODeQString(benchmark::State& state) {
    const QString texto = QString::fromUtf8(TextoPedidos());
    for (auto _ : state) {
        TListaPedido lista;
        lista.SetAsJson(texto);
        benchmark::DoNotOptimize(lista.Items.Count());
    }
    state.SetBytesProcessed(state.iterations() * TextoPedidos().size());
}

// The same bytes are parsed with an explicit length, so the parse does not depend on a terminating
// zero.
void LeituraPedidosRapidJSON(benchmark::State& state) {
    const QByteArray& texto = TextoPedidos();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(texto.constData(), static_cast<size_t>(texto.size()));
        benchmark::DoNotOptimize(doc.Size());
    }
    state.SetBytesProcessed(state.iterations() * texto.size());
}

// tamanho keeps the size from the last iteration. Every iteration writes the same list, so
// iterations × that size is the total written.
void EscritaClientesDTO(benchmark::State& state) {
    const auto lista = Clientes();
    qsizetype tamanho = 0;
    for (auto _ : state) {
        const QByteArray texto = lista->AsJsonUtf8();
        tamanho = texto.size();
        benchmark::DoNotOptimize(texto.constData());
    }
    state.SetBytesProcessed(state.iterations() * tamanho);
}

// The baseline DOM is parsed once from our own output, outside the loop. Both sides then write the
// same content, and only the writing is timed.
void EscritaClientesRapidJSON(benchmark::State& state) {
    const QByteArray texto = Clientes()->AsJsonUtf8();
    rapidjson::Document doc;
    doc.Parse(texto.constData(), static_cast<size_t>(texto.size()));
    for (auto _ : state) {
        rapidjson::StringBuffer saida;
        rapidjson::Writer<rapidjson::StringBuffer> escritor(saida);
        doc.Accept(escritor);
        benchmark::DoNotOptimize(saida.GetString());
    }
    state.SetBytesProcessed(state.iterations() * texto.size());
}

// CPU seconds of the calling thread: a busy machine's preemptions do not count.
double SegundosCpu() {
    // For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The best of `rodadas` runs of each, taken in turn so that a noisy spell hits both alike;
// the baseline's time over ours.
template <class F, class G> double Razao(F nosso, G base, int rodadas = 15) {
    // Starting at the largest double means the first run always becomes the best so far.
    double melhorNosso = std::numeric_limits<double>::max();
    double melhorBase = melhorNosso;
    for (int r = 0; r < rodadas; ++r) {
        double t = SegundosCpu();
        nosso();
        melhorNosso = std::min(melhorNosso, SegundosCpu() - t);
        t = SegundosCpu();
        base();
        melhorBase = std::min(melhorBase, SegundosCpu() - t);
    }
    // Above 1 means ours is faster. A best baseline of 0.030 s against ours at 0.020 s gives 1.5,
    // which meets AoMenos(1.0).
    return melhorBase / melhorNosso;
}

void ImprimeRazoes() {
    // These ratios are measured again here, on thread CPU time, apart from Google Benchmark's
    // table; the lambdas repeat the bodies of the read benchmarks.
    const QByteArray& pedidos = TextoPedidos();
    const double leitura = Razao(
        [&] {
            TListaPedido lista;
            lista.SetAsJsonUtf8(pedidos);
            benchmark::DoNotOptimize(lista.Items.Count());
        },
        [&] {
            rapidjson::Document doc;
            doc.Parse(pedidos.constData(), static_cast<size_t>(pedidos.size()));
            benchmark::DoNotOptimize(doc.Size());
        });
    ImprimeAlvo(QStringLiteral("leitura de 500 pedidos x 10 linhas, velocidade / RapidJSON DOM"),
                leitura, TAlvo::AoMenos(1.0));

    // As in EscritaClientesRapidJSON, the baseline DOM is parsed outside the timed lambdas.
    const auto clientes = Clientes();
    const QByteArray texto = clientes->AsJsonUtf8();
    rapidjson::Document doc;
    doc.Parse(texto.constData(), static_cast<size_t>(texto.size()));
    const double escrita = Razao(
        [&] {
            const QByteArray t = clientes->AsJsonUtf8();
            benchmark::DoNotOptimize(t.constData());
        },
        [&] {
            rapidjson::StringBuffer saida;
            rapidjson::Writer<rapidjson::StringBuffer> escritor(saida);
            doc.Accept(escritor);
            benchmark::DoNotOptimize(saida.GetString());
        });
    ImprimeAlvo(QStringLiteral("escrita de 500 clientes, velocidade / RapidJSON"), escrita,
                TAlvo::AoMenos(1.0));
}

} // namespace

BENCHMARK(LeituraPedidosDTO)->Unit(benchmark::kMillisecond);
BENCHMARK(LeituraPedidosDTODeQString)->Unit(benchmark::kMillisecond);
BENCHMARK(LeituraPedidosRapidJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(EscritaClientesDTO)->Unit(benchmark::kMillisecond);
BENCHMARK(EscritaClientesRapidJSON)->Unit(benchmark::kMillisecond);

// Unrecognised arguments end the run with 1 before any benchmark starts. The ratios print only
// after the table and Shutdown.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ImprimeRazoes();
    return 0;
}
