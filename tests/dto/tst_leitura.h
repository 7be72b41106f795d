/*
 * Declares the reading tests as private slots of a QObject, which Qt Test runs one after another;
 * each slot ending in _data fills the table of rows that the slot of the same name without the
 * suffix runs once per row.
 */
#pragma once

#include <QObject>

class TstLeitura : public QObject {
    Q_OBJECT
private slots:
    void pedidoCompletoCampoACampo();
    void entradasDeTopo_data();
    void entradasDeTopo();
    void chaves_data();
    void chaves();
    void listas_data();
    void listas();
    void datas_data();
    void datas();
    void numerosETextos_data();
    void numerosETextos();
    void objetoAninhado_data();
    void objetoAninhado();
    void falhaNoMeioGuardaOQueFoiLido();
    void elementoAElemento_data();
    void elementoAElemento();
    void linhasDoPedidoInteiras_data();
    void linhasDoPedidoInteiras();
    void wrappers();
    void versao();
    void textoDeQuemChamaIntacto();
};
