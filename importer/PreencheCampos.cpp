#include "importer/PreencheCampos.h"

#include "dto/Erro.h"
#include "dto/Pkg.Json.DTO.h"
#include "shared/Dataset.h"

#include <QHash>

namespace importador {

namespace {
// By class, space-separated: the ids the service and the phone give their records, the
// export's bookkeeping, the emitter's document (a back-office database holds one business),
// names the rows keep by code (client, city, salesperson) and figures the back office works
// out for itself.
const struct {
    const char* Classe;
    const char* Propriedades;
} SemColuna[] = {
    {"TPedido", "CnpjcpfEmitente Idapp Idcliente Razaosocialnome NomeVendedor AcrescimoPerc "
                "DescontoPerc ValorST QtdProduto QtdTotal"},
    {"TProdutoPedido", "CnpjcpfEmitente Id Idpedidoapp ValorST"},
    {"TParcela", "CnpjcpfEmitente Id Idpedidoapp Numero Indice"},
    {"TCliente", "CnpjcpfEmitente ID Versao Deletado Nomecidade Uf Regiao"},
};
} // namespace

QString ColunaDaPropriedade(const TCampo& campo) {
    return campo.Nome.compare(QLatin1String("cnpjcpfemitente"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("cnpjcpf_emitente")
               : campo.Nome;
}

QStringList PropriedadesSemColuna(const TDescritor& classe) {
    // Read once: the copy asks for every row.
    static const QHash<QString, QStringList> porClasse = [] {
        QHash<QString, QStringList> r;
        for (const auto& c : SemColuna)
            r.insert(
                QLatin1String(c.Classe),
                QString::fromLatin1(c.Propriedades).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return r;
    }();
    return porClasse.value(QLatin1String(classe.Classe));
}

void PreencheCampos(TDataset& query, const TObjetoDTO& objeto) {
    const QStringList semColuna = PropriedadesSemColuna(objeto.Descritor());
    for (const TCampo& campo : objeto.Descritor().Campos) {
        if (!campo.Escalar() || semColuna.contains(campo.Nome))
            continue;
        const QString coluna = ColunaDaPropriedade(campo);
        if (!query.TemCampo(coluna))
            continue;
        try {
            query.SetCampo(coluna, campo.Le(objeto));
        } catch (const EErro&) {
            // The column cannot take this value: it keeps its default, the others go on.
        }
    }
}

} // namespace importador
