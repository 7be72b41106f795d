#pragma once

#include <QString>
#include <QVariant>

// A value as the datasets and the remessas bind it, through the driver or through libpq.

// PostgreSQL text cannot hold NUL, and both libpq and the driver would end the value at the
// first one: the character is dropped and the rest of the text kept.
QString SemNulos(QString texto);

// A date-time goes to the server as its wall-clock text: the server takes it as it stands
// (in the session's zone for a timestamptz), whatever the machine's zone. Text goes without
// NUL characters.
QVariant ValorParaServidor(const QVariant& valor);
