#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// What the service requires of a body beyond being JSON, checked while it is validated and
// before any object is built from it, so that a hostile body costs no more than its reading.
struct TRegrasCorpo {
    int NivelMaximo = 512;
    qint64 MaximoValores = 0; // every value counts, containers included; 0: no limit
    // A batch: its records are the elements of a top-level array, or of the array under a
    // top-level "items" or "Items" (which must then be an array).
    bool Lote = false;
    qint64 MaximoRegistros = 0; // 0: no limit
    // The JSON key every record must carry as a 32-bit integer (a number, or a text the
    // objects read as one); the last member of that name counts, as when the objects read it.
    QByteArray ChaveRegistro;
    // Top-level members (any letter case) of which the body must hold at least one.
    QByteArrayList MembrosProcurados;
};

// What a request body holds at its top level, as far as the service must know before the data
// transfer objects read it.
struct TCorpoJson {
    enum class TForma { Objeto, Array, Nulo, Escalar };

    bool Valido = false;
    QString Erro; // why the text is not JSON, with the byte offset
    TForma Forma = TForma::Nulo;
    bool TemItemsMinusculo = false; // a top-level "items" member
    bool TemItems = false;          // a top-level "Items" member

    qint64 Valores = 0;
    bool ExcedeuValores = false; // reading stopped at the limit
    qint64 Registros = 0;
    bool ExcedeuRegistros = false; // reading stopped at the limit
    bool ListaInvalida = false;    // "items" or "Items" is not an array
    qint64 RegistroInvalido = -1;  // the first record not an object or without its key
    bool TemMembroProcurado = false;

    // Parses without building a tree and without recursion, so that no body can exhaust the
    // stack; nesting deeper than the limit counts as invalid, and so does a body over a limit
    // of values or records (with Valido false and the limit's flag set).
    static TCorpoJson Analisa(const QByteArray& texto, const TRegrasCorpo& regras = {});
};

// The list body with its top-level "items" renamed "Items", the key the list wrappers read.
// The text is assumed valid and not nested beyond the limit of Analisa.
QByteArray RenomeiaItems(const QByteArray& texto);
