/*
 * Paints the programs' pictures with QPainter onto transparent pixmaps, placing every shape as a
 * fraction of the requested size, so each picture scales to any size. Two private helpers draw the
 * shared shapes: the bag with its rising arrow, and a cloud made of three overlapping ellipses.
 * The public functions place these shapes: the logo beside its name, the tray icon with an
 * optional badge, and the order, import, database and cloud pictures.
 */
#include "shared/ui/Figuras.h"

#include <QPainter>
#include <QPainterPath>

namespace figuras {

namespace {
const QColor Azul(0x1A, 0x37, 0x83);
const QColor AzulClaro(0x0E, 0x66, 0xAD);
const QColor Laranja(0xF2, 0x8C, 0x28);

// Every picture starts fully transparent, because a new QPixmap holds undefined pixels.
QPixmap transparente(const QSize& tamanho) {
    QPixmap p(tamanho);
    p.fill(Qt::transparent);
    return p;
}

// Every coordinate is a fraction of r's width or height, so the bag scales with r. The handle's
// ellipse spans the middle 40% of the width and the top 40% of the height.
void desenhaSacola(QPainter& g, const QRectF& r) {
    // Handle first, then the bag body over it.
    g.setPen(QPen(Azul, r.width() * 0.07, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    const QRectF alca(r.left() + r.width() * 0.3, r.top(), r.width() * 0.4, r.height() * 0.4);
    // Qt measures arcs in sixteenths of a degree, so 180 * 16 draws the upper half of the ellipse,
    // from its right end round to its left.
    g.drawArc(alca, 0, 180 * 16);
    QPainterPath corpo;
    // The body is a trapezoid. It is inset 12% on each side at 22% of the height, widening to full
    // width at the bottom, and it is painted over the lower half of the handle.
    corpo.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.22);
    corpo.lineTo(r.right() - r.width() * 0.12, r.top() + r.height() * 0.22);
    corpo.lineTo(r.right(), r.bottom());
    corpo.lineTo(r.left(), r.bottom());
    corpo.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(Azul);
    g.drawPath(corpo);
    // A rising arrow: sales going up.
    g.setPen(QPen(Laranja, r.width() * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath seta;
    seta.moveTo(r.left() + r.width() * 0.22, r.bottom() - r.height() * 0.18);
    seta.lineTo(r.left() + r.width() * 0.45, r.bottom() - r.height() * 0.4);
    seta.lineTo(r.left() + r.width() * 0.58, r.bottom() - r.height() * 0.3);
    seta.lineTo(r.right() - r.width() * 0.2, r.top() + r.height() * 0.42);
    g.setBrush(Qt::NoBrush);
    g.drawPath(seta);
    // The head sits on the arrow's last point. Its two short strokes run left and down from that
    // point, so the tip points up and to the right.
    const QPointF ponta(r.right() - r.width() * 0.2, r.top() + r.height() * 0.42);
    g.drawLine(ponta, ponta + QPointF(-r.width() * 0.13, r.height() * 0.01));
    g.drawLine(ponta, ponta + QPointF(0, r.height() * 0.13));
}

void desenhaNuvem(QPainter& g, const QRectF& r, const QColor& cor) {
    QPainterPath p;
    p.addEllipse(QRectF(r.left(), r.top() + r.height() * 0.4, r.width() * 0.45, r.height() * 0.6));
    p.addEllipse(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.5, r.height() * 0.8));
    p.addEllipse(QRectF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.25, r.width() * 0.5,
                        r.height() * 0.75));
    // Winding fill with simplified() merges the three ellipses into one outline, so their overlaps
    // are not left as holes, as the default odd-even rule would leave them.
    p.setFillRule(Qt::WindingFill);
    g.setPen(Qt::NoPen);
    g.setBrush(cor);
    g.drawPath(p.simplified());
}
} // namespace

QPixmap Logo(const QSize& tamanho) {
    QPixmap p = transparente(tamanho);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setBold(true);
    fonte.setPixelSize(100);
    // Text width per pixel of bag height, so bag and name always fit side by side.
    const qreal razao =
        QFontMetricsF(fonte).horizontalAdvance(QStringLiteral("varelo")) / 100 * 0.55;
    // The row is lado * (1 + 0.15 gap + razao) wide, so the side is the largest that fits both 80%
    // of the height and 95% of the width. For 400x100 with razao 1.65: min(80, 380 / 2.8 ≈ 135.7)
    // gives 80.
    const qreal lado = qMin(tamanho.height() * 0.8, tamanho.width() * 0.95 / (1.15 + razao));
    // The font never drops below 1 pixel, which a very small picture would otherwise round down to
    // zero.
    fonte.setPixelSize(qMax(1, int(lado * 0.55)));
    const QFontMetricsF m(fonte);
    const qreal larguraTexto = m.horizontalAdvance(QStringLiteral("varelo"));
    const qreal total = lado + lado * 0.15 + larguraTexto;
    // The bag, the gap and the name are centred together as one row, and the bag is centred
    // vertically.
    const qreal x = (tamanho.width() - total) / 2;
    const qreal y = (tamanho.height() - lado) / 2;
    desenhaSacola(g, QRectF(x, y, lado, lado));
    g.setFont(fonte);
    g.setPen(Azul);
    g.drawText(QRectF(x + lado * 1.15, y, larguraTexto + 2, lado), Qt::AlignVCenter,
               QStringLiteral("varelo"));
    return p;
}

QPixmap IconeBandeja(int lado, TSelo selo) {
    QPixmap p = transparente(QSize(lado, lado));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::white);
    g.drawRoundedRect(QRectF(0, 0, lado, lado), lado * 0.2, lado * 0.2);
    // Without a mark, the bag alone fills the icon inside a margin of about a tenth on each side.
    if (selo == TSelo::Nenhum) {
        desenhaSacola(g, QRectF(lado * 0.12, lado * 0.1, lado * 0.76, lado * 0.8));
        return p;
    }
    // With a mark the bag moves up and left, and the mark takes the corner: at 16 pixels
    // both must still read.
    desenhaSacola(g, QRectF(0, 0, lado * 0.64, lado * 0.58));
    const qreal d = lado * 0.72;
    // The badge is a square of 72% of the side, anchored at the lower right corner, so it overlaps
    // the bag's lower right.
    const QRectF r(lado - d, lado - d, d, d);
    // The colours are indexed by the mark's enum value, so their order follows TSelo. The
    // transparent entry for Nenhum is never used, since that case returns above.
    static const QColor cores[] = {Qt::transparent,          AzulClaro,
                                   QColor(0x1E, 0x8E, 0x3E), QColor(0xE0, 0x8A, 0x00),
                                   QColor(0xC6, 0x28, 0x28), QColor(0x55, 0x5F, 0x6B)};
    // A white ring parts the badge from the bag where there are pixels enough for it.
    if (lado >= 24)
        g.setPen(QPen(Qt::white, lado * 0.05));
    g.setBrush(cores[int(selo)]);
    // The badge is inset by 2% of the side on every edge, so the ring's stroke is not cut off at
    // the pixmap's border.
    g.drawEllipse(r.adjusted(lado * 0.02, lado * 0.02, -lado * 0.02, -lado * 0.02));
    const QPointF c = r.center();
    const qreal m = d * 0.3; // half the mark's size
    // The stroke never goes below 1.7 pixels: at 16 pixels, 9% would be only 1.44.
    g.setPen(QPen(Qt::white, qMax(1.7, lado * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    switch (selo) {
    case TSelo::Seta: // importing: an arrow down
        g.drawLine(c + QPointF(0, -m), c + QPointF(0, m));
        g.drawPolyline(QPolygonF{c + QPointF(-m * 0.8, m * 0.2), c + QPointF(0, m),
                                 c + QPointF(m * 0.8, m * 0.2)});
        break;
    case TSelo::Visto: // up to date: a tick
        g.drawPolyline(QPolygonF{c + QPointF(-m, 0), c + QPointF(-m * 0.25, m * 0.75),
                                 c + QPointF(m, -m * 0.7)});
        break;
    case TSelo::Exclamacao: // orders with errors: an exclamation mark
        g.drawLine(c + QPointF(0, -m), c + QPointF(0, m * 0.25));
        g.drawPoint(c + QPointF(0, m * 0.9));
        break;
    case TSelo::Cruz: // no connection: a cross
        g.drawLine(c + QPointF(-m * 0.8, -m * 0.8), c + QPointF(m * 0.8, m * 0.8));
        g.drawLine(c + QPointF(-m * 0.8, m * 0.8), c + QPointF(m * 0.8, -m * 0.8));
        break;
    case TSelo::Pausa: // paused: two bars
        g.drawLine(c + QPointF(-m * 0.45, -m * 0.8), c + QPointF(-m * 0.45, m * 0.8));
        g.drawLine(c + QPointF(m * 0.45, -m * 0.8), c + QPointF(m * 0.45, m * 0.8));
        break;
    case TSelo::Nenhum:
        break;
    }
    return p;
}

QPixmap IconePedido(int lado) {
    QPixmap p = transparente(QSize(lado, lado));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF folha(lado * 0.18, lado * 0.08, lado * 0.64, lado * 0.84);
    g.setPen(QPen(QColor(255, 255, 128), lado * 0.04));
    g.setBrush(Qt::white);
    g.drawRoundedRect(folha, lado * 0.06, lado * 0.06);
    g.setPen(QPen(QColor(38, 58, 83), lado * 0.05, Qt::SolidLine, Qt::RoundCap));
    // Four text lines are spaced 18% of the sheet's height apart, starting at 22%. The last line
    // stops 45% short of the right edge, like the end of a paragraph.
    for (int i = 0; i < 4; ++i) {
        const qreal y = folha.top() + folha.height() * (0.22 + i * 0.18);
        g.drawLine(QPointF(folha.left() + folha.width() * 0.18, y),
                   QPointF(folha.right() - folha.width() * (i == 3 ? 0.45 : 0.18), y));
    }
    g.setPen(Qt::NoPen);
    g.setBrush(Laranja);
    // An orange disc with a white tick overlaps the sheet's lower right corner. The tick's two
    // strokes share their middle point.
    g.drawEllipse(QPointF(folha.right() - lado * 0.05, folha.bottom() - lado * 0.08), lado * 0.16,
                  lado * 0.16);
    g.setPen(QPen(Qt::white, lado * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(folha.right() - lado * 0.05, folha.bottom() - lado * 0.08);
    g.drawLine(c + QPointF(-lado * 0.07, 0), c + QPointF(-lado * 0.02, lado * 0.05));
    g.drawLine(c + QPointF(-lado * 0.02, lado * 0.05), c + QPointF(lado * 0.07, -lado * 0.05));
    return p;
}

QPixmap IconeImportar(int lado) {
    QPixmap p = transparente(QSize(lado, lado));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The cloud fills the top part of the icon. The arrow starts inside it and points down past
    // its lower edge to 90% of the side.
    desenhaNuvem(g, QRectF(0, lado * 0.05, lado, lado * 0.6), AzulClaro);
    g.setPen(QPen(Laranja, lado * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal cx = lado / 2.0;
    g.drawLine(QPointF(cx, lado * 0.35), QPointF(cx, lado * 0.9));
    g.drawLine(QPointF(cx, lado * 0.9), QPointF(cx - lado * 0.17, lado * 0.73));
    g.drawLine(QPointF(cx, lado * 0.9), QPointF(cx + lado * 0.17, lado * 0.73));
    return p;
}

QPixmap BancoLocal(const QSize& tamanho) {
    QPixmap p = transparente(tamanho);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The stack takes 90% of the height at a width of 80% of that. tampa is the height of each
    // elliptic top and bottom.
    const qreal h = tamanho.height() * 0.9;
    const qreal w = h * 0.8;
    const QRectF r((tamanho.width() - w) / 2, (tamanho.height() - h) / 2, w, h);
    const qreal tampa = h * 0.22;
    g.setPen(QPen(Qt::white, 1.5));
    // The three bands are drawn bottom first, each overlapping the next by tampa, so the curved
    // bottom of each upper band covers the top of the band below. For h = 90: tampa = 19.8, and
    // each band is 23.4 + 19.8 pixels tall.
    for (int i = 2; i >= 0; --i) {
        const QRectF faixa(r.left(), r.top() + i * (h - tampa) / 3, w, (h - tampa) / 3 + tampa);
        g.setBrush(i % 2 ? AzulClaro : Azul);
        QPainterPath cilindro;
        cilindro.moveTo(faixa.left(), faixa.top() + tampa / 2);
        cilindro.lineTo(faixa.left(), faixa.bottom() - tampa / 2);
        cilindro.arcTo(QRectF(faixa.left(), faixa.bottom() - tampa, w, tampa), 180, 180);
        cilindro.lineTo(faixa.right(), faixa.top() + tampa / 2);
        cilindro.arcTo(QRectF(faixa.left(), faixa.top(), w, tampa), 0, -180);
        g.drawPath(cilindro);
    }
    g.setBrush(QColor(0x5B, 0x9B, 0xD5));
    // The lid is drawn last, in a lighter colour, over the top band's upper curve.
    g.drawEllipse(QRectF(r.left(), r.top(), w, tampa));
    return p;
}

QPixmap Nuvem(const QSize& tamanho) {
    QPixmap p = transparente(tamanho);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The cloud keeps a 1.6:1 shape inside any size. For 200x100: w = min(200, 160) = 160 and h =
    // 100, centred horizontally.
    const qreal w = qMin<qreal>(tamanho.width(), tamanho.height() * 1.6);
    const qreal h = w / 1.6;
    desenhaNuvem(g, QRectF((tamanho.width() - w) / 2, (tamanho.height() - h) / 2, w, h), AzulClaro);
    return p;
}

} // namespace figuras
