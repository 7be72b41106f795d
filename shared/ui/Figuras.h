#pragma once

#include <QPixmap>
#include <QSize>

// The programs' pictures, drawn in code so that no image file has to travel with them.
namespace figuras {

// The product logo: a shopping bag with a rising arrow and the name "varelo".
QPixmap Logo(const QSize& tamanho);
// The marks the notification-area icon carries in its lower right corner, each a shape of its
// own (told apart without colours too) on a round badge of its own colour.
enum class TSelo { Nenhum, Seta, Visto, Exclamacao, Cruz, Pausa };
// The notification-area icon of the importer, with a mark.
QPixmap IconeBandeja(int lado, TSelo selo = TSelo::Nenhum);
// An order sheet, for the new-order notice.
QPixmap IconePedido(int lado);
// A cloud with a downward arrow, for the import button.
QPixmap IconeImportar(int lado);
// A database cylinder: the local database.
QPixmap BancoLocal(const QSize& tamanho);
// A cloud: the service.
QPixmap Nuvem(const QSize& tamanho);

} // namespace figuras
