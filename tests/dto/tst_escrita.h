/*
 * Qt Test runs each private slot here as a test function, and each _data slot fills the row table
 * for the slot of the same name.
 */
#pragma once

#include <QObject>

class TstEscrita : public QObject {
    Q_OBJECT
private slots:
    void pedidoCompleto();
    void produtoCompleto();
    void objetosVazios_data();
    void objetosVazios();
    void numeros_data();
    void numeros();
    void textos_data();
    void textos();
    void datas_data();
    void datas();
    void listas_data();
    void listas();
    void corpoDoServico();
};
