#pragma once

#include <optional>
#include <QDialog>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class TModeloListaCidade;

// The city picker of the client form ("Selecione a cidade"): a search box that moves the city
// list it is given to the first city beginning with what is typed, the list itself, and the
// buttons that choose the city or give up. Whoever shows it decides what the choice means.
class TFSelecaoCidadeOffline : public QDialog {
    Q_OBJECT

public:
    explicit TFSelecaoCidadeOffline(TModeloListaCidade& cidades, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn2 = nullptr;

    // The city the list is on; 0 when none.
    int CidadeAtual() const;
    // What the picker was closed with: "Confirmar" gives the city the list is on (0 when the
    // list is empty), Esc gives 0 (no city at all), "Cancelar" gives nothing (keep the city).
    std::optional<int> CidadeEscolhida() const { return FEscolhida; }

    void BitBtn1Click();
    void BitBtn2Click();
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Edit1Change(const QString& texto);
    void fechaComEsc();

    TModeloListaCidade& FCidades;
    std::optional<int> FEscolhida;
};
