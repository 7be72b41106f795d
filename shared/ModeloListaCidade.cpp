/*
 * Holds a list of cities read from a dataset and shows it as a flat, one-column Qt table. Carrega
 * copies the rows and Limpa empties the list, each inside a model reset so attached views fetch
 * everything again. Views show a city's name and get its code through Qt::UserRole. Localiza and
 * LinhaDoCodigo map a typed prefix or a city code back to a row.
 */
#include "shared/ModeloListaCidade.h"

#include "shared/Dataset.h"

TModeloListaCidade::TModeloListaCidade(QObject* parent) : QAbstractTableModel(parent) {}

void TModeloListaCidade::Carrega(TDataset& lista) {
    beginResetModel();
    FCidades.clear();
    // The loop moves the dataset itself, so it is left at Eof afterwards. A dataset that is not
    // active gives an empty list, since the list was cleared first.
    for (; lista.Active() && !lista.Eof(); lista.Next()) {
        TCidade c;
        c.Codcidade = lista.FieldByName(QStringLiteral("codcidade")).toInt();
        c.Nomecidade = lista.AsString(QStringLiteral("nomecidade"));
        c.Uf = lista.AsString(QStringLiteral("uf"));
        c.Codigomunicipio = lista.FieldByName(QStringLiteral("codigomunicipio")).toInt();
        c.Exterior = lista.FieldByName(QStringLiteral("exterior")).toBool();
        FCidades.append(c);
    }
    endResetModel();
}

void TModeloListaCidade::Limpa() {
    beginResetModel();
    FCidades.clear();
    endResetModel();
}

int TModeloListaCidade::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent asks for children, and there are none.
    return parent.isValid() ? 0 : static_cast<int>(FCidades.size());
}

int TModeloListaCidade::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant TModeloListaCidade::data(const QModelIndex& index, int role) const {
    // Also rejects an index kept from before a reset that shrank the list.
    if (!index.isValid() || index.row() >= FCidades.size())
        return {};
    if (role == Qt::DisplayRole)
        return FCidades.at(index.row()).Nomecidade;
    // The code travels with each row, so a lookup box can hand back the chosen city's code rather
    // than its name.
    if (role == Qt::UserRole)
        return FCidades.at(index.row()).Codcidade;
    return {};
}

QVariant TModeloListaCidade::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Cidade / UF");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TModeloListaCidade::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int TModeloListaCidade::Localiza(const QString& inicio) const {
    // This is a linear scan in list order. An empty `inicio` matches the first row, because every
    // name starts with it.
    for (int i = 0; i < FCidades.size(); ++i)
        if (FCidades.at(i).Nomecidade.startsWith(inicio, Qt::CaseInsensitive))
            return i;
    return -1;
}

int TModeloListaCidade::LinhaDoCodigo(int codcidade) const {
    // When two rows share a code, the first one wins.
    for (int i = 0; i < FCidades.size(); ++i)
        if (FCidades.at(i).Codcidade == codcidade)
            return i;
    return -1;
}
