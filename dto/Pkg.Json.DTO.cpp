/*
 * Backs the descriptor and field types used by the JSON reader. A descriptor finds a field by its
 * member name, and builds an index of JSON keys that the reader's key lookup relies on. A field
 * reads and writes its value as a QVariant through member pointers. Object and list fields have no
 * QVariant form and are left to other code.
 */
#include "dto/Pkg.Json.DTO.h"

#include <algorithm>
#include <cstring>

// A linear search that returns the first field whose name matches ignoring case, or null when none
// does.
const TCampo* TDescritor::Campo(QStringView nome) const {
    for (const TCampo& c : Campos)
        if (nome.compare(c.Nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Chaves stays parallel to Campos by index. Keys that fit in Texto are copied inline; longer ones
// are compared by the reader against Campos[i].Chave. Because of this, it must run again whenever
// Campos changes.
void TDescritor::IndexaChaves() {
    Chaves.clear();
    SemChave.clear();
    for (std::size_t i = 0; i < Campos.size(); ++i) {
        const TCampo& c = Campos[i];
        TChave k;
        k.Tamanho = c.Chave.size();
        if (k.Tamanho <= qsizetype(sizeof k.Texto))
            std::memcpy(k.Texto, c.Chave.constData(), static_cast<std::size_t>(k.Tamanho));
        Chaves.push_back(k);
        // Fields without a JSON key, and every list, are the ones the reader may also find by
        // their written key.
        if (c.Chave.isEmpty() || c.Tipo == TTipoCampo::Lista)
            SemChave.push_back(i);
    }
    for (const std::size_t i : SemChave) {
        const QByteArray& nome = Campos[i].ChaveEscrita;
        const auto mesmo = [&](const QByteArray& outro) {
            return outro.compare(nome, Qt::CaseInsensitive) == 0;
        };
        // SoONome holds only when no field's key, and no other keyless field's written key, equals
        // this written key ignoring case. Only then can the reader settle on it before searching
        // the keys.
        bool unico = std::none_of(Campos.begin(), Campos.end(),
                                  [&](const TCampo& c) { return mesmo(c.Chave); });
        for (const std::size_t j : SemChave)
            unico = unico && (j == i || !mesmo(Campos[j].ChaveEscrita));
        Chaves[i].SoONome = unico;
    }
}

// Returns an empty QVariant for object and list fields and for a date-time that does not convert.
QVariant TCampo::Le(const TObjetoDTO& objeto) const {
    switch (Tipo) {
    case TTipoCampo::Inteiro:
        return QVariant(objeto.*MembroInteiro);
    case TTipoCampo::Real:
        return QVariant(objeto.*MembroReal);
    case TTipoCampo::Booleano:
        return QVariant(objeto.*MembroBooleano);
    case TTipoCampo::Texto:
        return QVariant(objeto.*MembroTexto);
    case TTipoCampo::DataHora: {
        // In UTC, which has no daylight-saving gaps: the value stands for no zone, and a
        // midnight that the machine's zone skips is still that day's midnight.
        const QDateTime dh = TDateTimeParaDataHora(objeto.*MembroReal, Qt::UTC);
        return dh.isValid() ? QVariant(dh) : QVariant();
    }
    case TTipoCampo::Objeto:
    case TTipoCampo::Lista:
        break;
    }
    return {};
}

bool TCampo::Grava(TObjetoDTO& objeto, const QVariant& valor) const {
    // A null value stores zero, false, an empty string or a zero date-time. A value that fails to
    // convert leaves the field unchanged and returns false.
    const bool nulo = valor.isNull();
    bool ok = true;
    switch (Tipo) {
    case TTipoCampo::Inteiro: {
        const int v = nulo ? 0 : valor.toInt(&ok);
        if (ok)
            objeto.*MembroInteiro = v;
        return ok;
    }
    case TTipoCampo::Real: {
        const double v = nulo ? 0 : valor.toDouble(&ok);
        if (ok)
            objeto.*MembroReal = v;
        return ok;
    }
    case TTipoCampo::Booleano:
        if (!nulo && !valor.canConvert<bool>())
            return false;
        objeto.*MembroBooleano = !nulo && valor.toBool();
        return true;
    case TTipoCampo::Texto:
        if (!nulo && !valor.canConvert<QString>())
            return false;
        objeto.*MembroTexto = nulo ? QString() : valor.toString();
        return true;
    case TTipoCampo::DataHora: {
        TDateTime v = 0;
        if (!nulo) {
            // A QDate is encoded, numbers are taken as the stored value itself, and anything else
            // must convert to a valid QDateTime.
            switch (valor.typeId()) {
            case QMetaType::QDate:
                v = EncodeDateTime(valor.toDate());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
                v = valor.toDouble();
                break;
            default: {
                const QDateTime dh = valor.toDateTime();
                if (!dh.isValid())
                    return false;
                v = DataHoraParaTDateTime(dh);
            }
            }
        }
        objeto.*MembroReal = v;
        return true;
    }
    case TTipoCampo::Objeto:
    case TTipoCampo::Lista:
        break;
    }
    return false;
}
