/*
 * A Qt widget that draws a map of the locator grid, with 20 x 10 degree fields and 2 x 1 degree
 * squares. It fills the squares worked in the contest statistics in band colours, and draws a
 * coastline, distance rings around the own station, the locator being typed and a legend. The view
 * is kept as a centre in degrees and a zoom in pixels per degree of latitude. ToScreen and ToEarth
 * convert between screen and earth both ways, and every paint, zoom, pan, click and tooltip goes
 * through them. Labels places every label box before Render draws anything, so square labels can
 * give way to the more important ones. Clicks emit SquareClicked and tooltips list the calls
 * worked in the square under the cursor.
 */
#include "ui/locator_map.h"

#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "refdata/bands.h"
#include "refdata/locator.h"
#include "ui/statistics_window.h"
#include "ui/text_conversion.h"

namespace vek::ui {

namespace {

// Turns ring radii into degrees of latitude: 100 km is 0.9 degrees, about 36 px at zoom 40.
constexpr double kKmPerDegree = 111.12;

// The south-west corner of a square (two letters, two digits), in degrees.
bool SquareCorner(const Text& square, double& lon, double& lat) {
  // Only the first four characters are read, so a six-character locator yields the corner of its
  // square.
  if (square.size() < 4) return false;
  const int a = square[0] - 'A', b = square[1] - 'A', c = square[2] - '0', d = square[3] - '0';
  // Letters must be capitals A to R and digits 0 to 9; a lower-case letter gives an index above 17
  // and is rejected.
  if (a < 0 || a > 17 || b < 0 || b > 17 || c < 0 || c > 9 || d < 0 || d > 9) return false;
  // For example "JO62" gives J=9, O=14, 6 and 2, so lon = 180 - 180 + 12 = 12 and lat = 140 - 90 +
  // 2 = 52.
  lon = a * 20 - 180 + c * 2;
  lat = b * 10 - 90 + d;
  return true;
}

Text SquareOf(double lon, double lat) {
  // The ranges are half-open, so lon 180 or lat 90 yields an empty Text, as does anything off the
  // earth.
  if (lon < -180 || lon >= 180 || lat < -90 || lat >= 90) return {};
  const int a = static_cast<int>((lon + 180) / 20), b = static_cast<int>((lat + 90) / 10);
  // For example lon 13.4, lat 52.5: a = 193.4 / 20 = 9 (J), b = 14 (O), c = 13.4 / 2 = 6, d = 2,
  // giving JO62.
  const int c = static_cast<int>((lon + 180 - a * 20) / 2), d = static_cast<int>(lat + 90 - b * 10);
  return {static_cast<char>('A' + a), static_cast<char>('A' + b), static_cast<char>('0' + c),
          static_cast<char>('0' + d)};
}

}  // namespace

LocatorMap::LocatorMap(const ContestStatistics& stats, QWidget* parent) : QWidget(parent), stats_(stats) {
  setObjectName("mapLocator");
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends mouseMoveEvent only while a button is held, which is all dragging
  // needs.
  setMouseTracking(false);
  setMinimumSize(320, 240);
  Coordinates own;
  // Longitudes above 180 are folded into -180..180 to match the grid; the own position is taken
  // only when the locator converts.
  if (LocatorToCoordinates(stats.own_locator(), own)) {
    own_lon_ = own.longitude > 180 ? own.longitude - 360 : own.longitude;
    own_lat_ = own.latitude;
  }
  Home();
}

void LocatorMap::SetBand(char band) {
  band_ = band;
  update();
}

void LocatorMap::SetCoastline(Coastline coast) {
  coast_ = std::move(coast);
  update();
}

bool LocatorMap::LoadCoastline(const QString& path) {
  QFile f(path);
  // Oversized files are refused before any read, and a failed load clears the coastline shown
  // before.
  if (!f.open(QIODevice::ReadOnly) || f.size() > static_cast<qint64>(kCoastlineLimit)) {
    SetCoastline({});
    return false;
  }
  const QByteArray bytes = f.read(static_cast<qint64>(kCoastlineLimit));
  SetCoastline(ParseCoastline(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  // True only if parsing produced at least one line.
  return !coast_.lines.empty();
}

void LocatorMap::SetTyped(const Text& locator) {
  typed_ = locator;
  update();
}

void LocatorMap::Home() {
  center_lon_ = own_lon_;
  center_lat_ = own_lat_;
  // 40 px per degree of latitude.
  zoom_ = 40;
  update();
}

// Longitudes shrink with the cosine of the own latitude: squares keep their shape near home.
QPointF LocatorMap::ToScreen(double lon, double lat) const {
  // The scale factor comes from the own latitude, not the centre, so the projection stays fixed
  // while panning. At 60 degrees k = 0.5, and a 2 x 1 degree square is zoom_ pixels wide and zoom_
  // pixels tall.
  const double k = std::cos(own_lat_ * M_PI / 180);
  return {width() / 2.0 + (lon - center_lon_) * k * zoom_, height() / 2.0 - (lat - center_lat_) * zoom_};
}

// Exact inverse of ToScreen; screen y grows downwards while latitude grows upwards.
QPointF LocatorMap::ToEarth(QPointF s) const {
  const double k = std::cos(own_lat_ * M_PI / 180);
  return {center_lon_ + (s.x() - width() / 2.0) / (k * zoom_), center_lat_ - (s.y() - height() / 2.0) / zoom_};
}

void LocatorMap::Zoom(double factor, QPointF around) {
  const QPointF before = ToEarth(around);
  // At the clamp limits before equals after, so the centre does not move.
  zoom_ = std::clamp(zoom_ * factor, 2.0, 2000.0);
  const QPointF after = ToEarth(around);
  // The point under the cursor stays where it is.
  center_lon_ += before.x() - after.x();
  center_lat_ += before.y() - after.y();
  update();
}

void LocatorMap::Pan(QPointF pixels) {
  const double k = std::cos(own_lat_ * M_PI / 180);
  // Dragging right by n pixels moves the centre west by n / (k * zoom_) degrees, so the map
  // follows the cursor.
  center_lon_ -= pixels.x() / (k * zoom_);
  center_lat_ += pixels.y() / zoom_;
  update();
}

Text LocatorMap::SquareAt(QPointF screen) const {
  const QPointF e = ToEarth(screen);
  return SquareOf(e.x(), e.y());
}

std::vector<Text> LocatorMap::CallsIn(const Text& square) const {
  const auto squares = stats_.Squares(band_);
  const auto it = squares.find(square);
  // Unknown or empty squares give an empty list.
  return it == squares.end() ? std::vector<Text>() : it->second;
}

void LocatorMap::Render(QPainter& p, const QRect& area) const {
  // Save and restore leave the caller's painter state unchanged.
  p.save();
  p.setClipRect(area);
  p.fillRect(area, QColor(0xf4, 0xf6, 0xf0));
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF nw = ToEarth(area.topLeft()), se = ToEarth(area.bottomRight());
  // West is rounded down to an even degree and south to a whole degree, so lines start on square
  // boundaries; all bounds are clamped to the earth.
  const double west = std::max(-180.0, std::floor(nw.x() / 2) * 2), east = std::min(180.0, se.x());
  const double south = std::max(-90.0, std::floor(se.y())), north = std::min(90.0, nw.y());
  // The coast under everything, for orientation only.
  if (!coast_.lines.empty()) {
    p.setPen(QPen(QColor(0x70, 0x90, 0xb8), 1.2));
    // The 50 px margin keeps lines whose bounding box lies just outside the area; others are
    // skipped.
    const QRectF view = QRectF(area).adjusted(-50, -50, 50, 50);
    for (const auto& line : coast_.lines) {
      QPolygonF poly;
      for (const GeoPoint& g : line) poly << ToScreen(g.lon, g.lat);
      if (poly.boundingRect().intersects(view)) p.drawPolyline(poly);
    }
  }
  // Worked squares first, in the colour of the band (the first band worked where several).
  std::map<Text, char> worked;
  for (char band : stats_.Bands()) {
    if (band_ != 0 && band != band_) continue;
    // emplace never overwrites, so a square worked on several bands keeps the first band in
    // Bands() order; band_ 0 shows all bands.
    for (const auto& [square, calls] : stats_.Squares(band)) worked.emplace(square, band);
  }
  for (const auto& [square, band] : worked) {
    double lon = 0, lat = 0;
    if (!SquareCorner(square, lon, lat)) continue;
    QColor c = BandColour(band);
    c.setAlpha(150);
    // The top-left corner is the north edge (lat + 1) because screen y is inverted.
    p.fillRect(QRectF(ToScreen(lon, lat + 1), ToScreen(lon + 2, lat)), c);
  }
  // Squares (2 x 1 degrees) and fields (20 x 10) as lines, labels where there is room.
  const bool square_lines = zoom_ >= 6;
  QPen thin(QColor(0xb0, 0xb8, 0xa8), 0.6), thick(QColor(0x60, 0x70, 0x60), 1.4);
  for (double lon = west; lon <= east; lon += 2) {
    // The exact test works because lon steps by 2 from an even whole number, which doubles
    // represent exactly.
    const bool field = std::fmod(lon + 180, 20) == 0;
    if (!field && !square_lines) continue;
    p.setPen(field ? thick : thin);
    p.drawLine(ToScreen(lon, north), ToScreen(lon, south));
  }
  for (double lat = south; lat <= north; lat += 1) {
    const bool field = std::fmod(lat + 90, 10) == 0;
    if (!field && !square_lines) continue;
    p.setPen(field ? thick : thin);
    p.drawLine(ToScreen(west, lat), ToScreen(east, lat));
  }
  const QFontMetrics fm = p.fontMetrics();
  const QPointF own = ToScreen(own_lon_, own_lat_);
  // Label boxes are measured with the painter's current font, before it is changed below.
  const MapLabels labels = Labels(fm, area);
  p.setPen(QColor(0x50, 0x58, 0x50));
  for (const auto& [box, text] : labels.squares) p.drawText(QPointF(box.left(), box.top() + fm.ascent()), text);
  // The fields' letters where the squares have no labels (these carry them).
  if (labels.squares.empty()) {
    QFont big = p.font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    p.setFont(big);
    p.setPen(QColor(0x60, 0x70, 0x60, 170));
    for (double lon = std::floor(west / 20) * 20; lon < east; lon += 20)
      for (double lat = std::floor(south / 10) * 10; lat < north; lat += 10) {
        // A point one degree inside the field gives its letters; fields off the earth give an
        // empty Text and are skipped.
        const Text square = SquareOf(lon + 1, lat + 1);
        if (square.size() == 4) p.drawText(ToScreen(lon + 10, lat + 5), ToQt(square.substr(0, 2)));
      }
  }
  p.setFont(QFont());
  // Rings around the own station, their labels on a light ground.
  p.setPen(QPen(QColor(0xa0, 0x30, 0x30, 160), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  for (int km : {100, 200, 500, 1000}) {
    // One radius serves both axes, taken from the latitude scale: at zoom 40 the 1000 km ring is
    // about 360 px.
    const double ry = km / kKmPerDegree * zoom_;
    p.drawEllipse(own, ry, ry);
  }
  for (const auto& [box, text] : labels.rings) {
    p.fillRect(box, QColor(255, 255, 255, 200));
    p.setPen(QColor(0xa0, 0x30, 0x30));
    p.drawText(box.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
  }
  // The locator being typed: its square and the line to it.
  double tlon = 0, tlat = 0;
  Coordinates typed;
  // Both the square corner and the coordinates must be valid before anything is drawn.
  if (typed_.size() >= 4 && SquareCorner(typed_, tlon, tlat) && LocatorToCoordinates(typed_, typed)) {
    const double lon = typed.longitude > 180 ? typed.longitude - 360 : typed.longitude;
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(QRectF(ToScreen(tlon, tlat + 1), ToScreen(tlon + 2, tlat)));
    p.drawLine(own, ToScreen(lon, typed.latitude));
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::red);
  p.drawEllipse(own, 5, 5);
  // The own label is drawn after the rings so it stays readable on top of them.
  p.fillRect(labels.own.first, QColor(255, 255, 255, 220));
  p.drawText(labels.own.first.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, labels.own.second);
  DrawLegend(p, labels.legend);
  p.restore();
}

MapLabels LocatorMap::Labels(const QFontMetrics& fm, const QRect& area) const {
  MapLabels l;
  const QPointF own = ToScreen(own_lon_, own_lat_);
  const QString own_text = ToQt(stats_.own_locator());
  // The box sits 8 px right of and 4 px below the own marker, with 6 px and 2 px of padding.
  l.own = {QRectF(own + QPointF(8, 4), QSizeF(fm.horizontalAdvance(own_text) + 6, fm.height() + 2)), own_text};
  for (int km : {100, 200, 500, 1000}) {
    const double ry = km / kKmPerDegree * zoom_;
    const QString text = QStringLiteral("%1 km").arg(km);
    l.rings.emplace_back(
        QRectF(own + QPointF(4, -ry - fm.height() - 1), QSizeF(fm.horizontalAdvance(text) + 6, fm.height() + 2)), text);
  }
  l.legend = LegendBox(fm, area);
  // A square's label gives way to the labels that matter more.
  std::vector<QRectF> taken{l.own.first, l.legend};
  for (const auto& r : l.rings) taken.push_back(r.first);
  // Below 18 px per degree squares get no labels, and Render then shows the field letters instead.
  if (zoom_ < 18) return l;
  const QPointF nw = ToEarth(area.topLeft()), se = ToEarth(area.bottomRight());
  const double west = std::max(-180.0, std::floor(nw.x() / 2) * 2), east = std::min(180.0, se.x());
  const double south = std::max(-90.0, std::floor(se.y())), north = std::min(90.0, nw.y());
  // Strict bounds give one label per square whose corner lies inside the view.
  for (double lon = west; lon < east; lon += 2)
    for (double lat = south; lat < north; lat += 1) {
      // Asking at the square's centre avoids rounding at its edges.
      const QString text = ToQt(SquareOf(lon + 1, lat + 0.5));
      const QPointF corner = ToScreen(lon, lat + 1) + QPointF(3, 1);
      const QRectF box(corner, QSizeF(fm.horizontalAdvance(text), fm.height()));
      if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(box); }))
        l.squares.emplace_back(box, text);
    }
  return l;
}

// The bands' colours and the marks, in the lower left corner.
std::vector<std::pair<QColor, QString>> LocatorMap::LegendRows() const {
  std::vector<std::pair<QColor, QString>> rows;
  for (char band : stats_.Bands()) {
    if (band_ != 0 && band != band_) continue;
    QColor c = BandColour(band);
    c.setAlpha(150);
    rows.emplace_back(c, ToQt(BandName(band, false)).trimmed());
  }
  // DrawLegend recognises this row by its text and the next row by its transparent colour, so both
  // values must stay as they are.
  rows.emplace_back(Qt::red, QStringLiteral("eigener Standort"));
  rows.emplace_back(Qt::transparent, QString::fromUtf8("getippter Locator"));
  return rows;
}

QRectF LocatorMap::LegendBox(const QFontMetrics& fm, const QRect& area) const {
  int width = 0;
  const auto rows = LegendRows();
  for (const auto& r : rows) width = std::max(width, fm.horizontalAdvance(r.second));
  const double row = fm.height() + 2;
  // 30 px leaves room for the 6 px inset, the 14 px swatch and a gap; each row is as tall as in
  // DrawLegend.
  const QSizeF size(width + 30, rows.size() * row + 8);
  // Anchored 8 px from the lower left corner of the area.
  return QRectF(QPointF(area.left() + 8, area.bottom() - 8 - size.height()), size);
}

void LocatorMap::DrawLegend(QPainter& p, const QRectF& box) const {
  const QFontMetrics fm = p.fontMetrics();
  p.setPen(QColor(0x90, 0x98, 0x90));
  p.setBrush(QColor(255, 255, 255, 225));
  p.drawRect(box);
  const double row = fm.height() + 2;
  double y = box.top() + 4;
  for (const auto& [colour, text] : LegendRows()) {
    const QRectF swatch(box.left() + 6, y + 2, 14, row - 5);
    if (text == "eigener Standort") {
      p.setPen(Qt::black);
      p.setBrush(Qt::red);
      p.drawEllipse(swatch.center(), 4, 4);
    } else if (colour == Qt::transparent) {
      p.setPen(QPen(Qt::red, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(swatch);
    } else {
      p.fillRect(swatch, colour);
    }
    p.setPen(Qt::black);
    p.drawText(QPointF(box.left() + 24, y + fm.ascent() + 1), text);
    y += row;
  }
}

void LocatorMap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Render(p, rect());
}

void LocatorMap::wheelEvent(QWheelEvent* event) {
  // The factors 1.25 and 0.8 are reciprocals, so one step in and one step out cancel.
  Zoom(event->angleDelta().y() > 0 ? 1.25 : 0.8, event->position());
}

void LocatorMap::keyPressEvent(QKeyEvent* event) {
  const QPointF middle(width() / 2.0, height() / 2.0);
  switch (event->key()) {
    case Qt::Key_Plus: Zoom(1.25, middle); return;
    case Qt::Key_Minus: Zoom(0.8, middle); return;
    // Left passes +40, which moves the centre west so more of the west comes into view.
    case Qt::Key_Left: Pan({40, 0}); return;
    case Qt::Key_Right: Pan({-40, 0}); return;
    case Qt::Key_Up: Pan({0, 40}); return;
    case Qt::Key_Down: Pan({0, -40}); return;
    case Qt::Key_Home: Home(); return;
    default: QWidget::keyPressEvent(event);
  }
}

void LocatorMap::mousePressEvent(QMouseEvent* event) {
  drag_from_ = event->position();
  dragging_ = true;
  const Text square = SquareAt(event->position());
  QStringList calls;
  for (const Text& c : CallsIn(square)) calls << ToQt(c);
  // Emitted on every press, even for an empty square or one with no calls.
  emit SquareClicked(ToQt(square), calls);
}

void LocatorMap::mouseMoveEvent(QMouseEvent* event) {
  // Panning needs a press first and the left button held.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  Pan(event->position() - drag_from_);
  // Updating the start point makes each move pan only by its own increment.
  drag_from_ = event->position();
}

bool LocatorMap::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const Text square = SquareAt(help->pos());
    const std::vector<Text> calls = CallsIn(square);
    if (calls.empty()) {
      QToolTip::hideText();
    } else {
      QStringList list;
      for (const Text& c : calls) list << ToQt(c);
      QToolTip::showText(help->globalPos(), ToQt(square) + ": " + list.join(", "), this);
    }
    // The tooltip event is always consumed; with no calls any open tooltip is hidden.
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vek::ui
