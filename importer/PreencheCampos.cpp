#include "importer/PreencheCampos.h"

#include "dto/Erro.h"
#include "dto/Pkg.Json.DTO.h"
#include "shared/Dataset.h"

namespace importador {

void PreencheCampos(TDataset& query, const TObjetoDTO& objeto) {
    for (const TCampo& campo : objeto.Descritor().Campos) {
        if (!campo.Escalar())
            continue;
        // The one property whose column is spelt differently.
        const QString coluna =
            campo.Nome.compare(QLatin1String("cnpjcpfemitente"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("cnpjcpf_emitente")
                : campo.Nome;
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
