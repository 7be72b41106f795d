#pragma once

// One line per figure: the ratio a benchmark measured beside its target (the table under
// "Benchmarks" in README.md), so that a run says at a glance what is met.
//
//   ImprimeAlvo("leitura de 500 pedidos / RapidJSON DOM", tempoRapidJson / tempoNosso,
//               TAlvo::AoMenos(1.0));

#include <cstdio>
#include <QByteArray>
#include <QString>

struct TAlvo {
    double Valor = 1;
    bool Minimo = true; // the ratio must be at least Valor; otherwise at most

    static TAlvo AoMenos(double v) { return {v, true}; }
    static TAlvo NoMaximo(double v) { return {v, false}; }
    bool Atingido(double razao) const { return Minimo ? razao >= Valor : razao <= Valor; }
};

inline void ImprimeAlvo(const QString& medida, double razao, TAlvo alvo) {
    std::printf("%s: razão %.2f, alvo %s %.2f, %s\n", medida.toUtf8().constData(), razao,
                alvo.Minimo ? ">=" : "<=", alvo.Valor,
                alvo.Atingido(razao) ? "atingido" : "NÃO atingido");
    std::fflush(stdout);
}
