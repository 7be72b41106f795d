// Paints the programs' icons as PNG files for the package, with the same shapes, coordinates
// and colours as the SVG files beside this one (a 256-unit square), so that both sizes of
// icon look alike without an SVG renderer at build time.
//
//   desenha-icones importador|exportador LADO ARQUIVO.png
#include <cstdio>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
void desenha(QPainter& g, const QColor& nuvem, bool sobe) {
    g.setPen(QPen(QColor(0xd5, 0xdc, 0xe8), 4));
    g.setBrush(Qt::white);
    g.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    // The bag's handle: the upper half of a circle of radius 40 about (128, 84).
    g.setPen(QPen(QColor(0x1a, 0x37, 0x83), 13, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawArc(QRectF(88, 44, 80, 80), 0, 180 * 16);
    QPainterPath sacola;
    sacola.moveTo(54, 92);
    sacola.lineTo(202, 92);
    sacola.lineTo(224, 220);
    sacola.lineTo(32, 220);
    sacola.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x1a, 0x37, 0x83));
    g.drawPath(sacola);

    g.setPen(QPen(QColor(0xf2, 0x8c, 0x28), 15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    g.drawPolyline(QPolygonF({{68, 196}, {112, 152}, {138, 172}, {186, 124}}));
    g.drawPolyline(QPolygonF({{160, 124}, {186, 124}, {186, 150}}));

    g.translate(150, 14);
    g.setPen(Qt::NoPen);
    g.setBrush(nuvem);
    g.drawEllipse(QPointF(30, 42), 24, 24);
    g.drawEllipse(QPointF(56, 30), 28, 28);
    g.drawEllipse(QPointF(80, 46), 20, 20);
    g.drawRect(QRectF(30, 42, 50, 24));
    g.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (sobe) {
        g.drawLine(QPointF(55, 76), QPointF(55, 36));
        g.drawPolyline(QPolygonF({{41, 50}, {55, 36}, {69, 50}}));
    } else {
        g.drawLine(QPointF(55, 36), QPointF(55, 76));
        g.drawPolyline(QPolygonF({{41, 62}, {55, 76}, {69, 62}}));
    }
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: desenha-icones importador|exportador LADO ARQUIVO.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool exportador = qstrcmp(argv[1], "exportador") == 0;
    const int lado = QByteArray(argv[2]).toInt();
    QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter g(&imagem);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(lado / 256.0, lado / 256.0);
    desenha(g, exportador ? QColor(0x2e, 0x9e, 0x5b) : QColor(0x0e, 0x66, 0xad), exportador);
    g.end();
    return imagem.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
