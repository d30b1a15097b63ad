/*
 * Shows a picture from the web, from disk or from the Qt resources, or a coloured box when there
 * is none. resolve() picks the source and fills the image; it runs in the constructor and again at
 * the start of each paint, doing work only when path or type changed. A web image comes from the
 * shared cache at once or later by callback, with a spinner in between. paintEvent() then fits the
 * result into a rounded box.
 */
#include "common/view/widget/image_widget.h"

#include "common/view/widget/network_image_cache.h"
#include "common/view/widget/ring_spinner.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Infinite, NaN and negative lengths count as unbounded: that side expands in the layout.
bool boundedLength(double v) { return std::isfinite(v) && v >= 0; }
}

ImageWidget::ImageWidget(const QString& path, double width, double height, double radius, ImageFit fit,
                         QWidget* parent)
    : QWidget(parent), _path(path), _width(width), _height(height), _radius(radius), _fit(fit) {
    QSizePolicy policy(boundedLength(width) ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                       boundedLength(height) ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    setSizePolicy(policy);
    if (boundedLength(width)) setFixedWidth(int(std::lround(width)));
    if (boundedLength(height)) setFixedHeight(int(std::lround(height)));
    resolve();
}

QColor ImageWidget::placeholderColor() { return QColor(0x03, 0xA9, 0xF4); }  // light blue

PathType ImageWidget::pathTypeOf(const QString& path) {
    // The prefix is tested first, so a web address costs no disk check. A directory, a missing
    // file and an empty path end up as asset.
    if (path.startsWith(QLatin1String("http"))) return PathType::url;
    if (!path.isEmpty() && QFileInfo(path).isFile()) return PathType::file;
    return PathType::asset;
}

QSize ImageWidget::sizeHint() const {
    const int w = boundedLength(_width) ? int(std::lround(_width)) : (_image.isNull() ? 0 : int(_image.deviceIndependentSize().width()));
    const int h = boundedLength(_height) ? int(std::lround(_height)) : (_image.isNull() ? 0 : int(_image.deviceIndependentSize().height()));
    return {w, h};
}

ImageWidget::Shown ImageWidget::shown() const {
    if (_loading) return Shown::loading;
    return _image.isNull() ? Shown::placeholder : Shown::image;
}

// The type is worked out again at every draw: a file that appears or goes away
// changes what is shown.
void ImageWidget::resolve() {
    const PathType type = pathTypeOf(_path);
    if (_resolved && type == _resolvedType && _resolvedFor == _path) return;
    _resolved = true;
    _resolvedType = type;
    _resolvedFor = _path;
    _image = QImage();
    _loading = false;
    if (_spinner) _spinner->hide();
    switch (type) {
    case PathType::url:
        startNetworkLoad();
        break;
    case PathType::file:
        _image = QImage(_path);
        break;
    case PathType::asset:
        if (!_path.isEmpty()) _image = QImage(QStringLiteral(":/") + _path);
        break;
    }
}

void ImageWidget::startNetworkLoad() {
    NetworkImageCache& cache = NetworkImageCache::instance();
    _image = cache.memoryImage(_path);
    if (!_image.isNull()) return;
    _loading = true;
    if (!_spinner) {
        // Half the shorter side, kept within 16 to 40: a 60 by 100 box gives 30, a 200 by 200 box
        // 40. The spinner is made once and reused later.
        const int side = qMax(16, qMin(40, qMin(width(), height()) / 2));
        _spinner = new RingSpinner(side, QColor(0x32, 0x9C, 0xFF), this);
    }
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    _spinner->show();
    QPointer<ImageWidget> self(this);
    const QString path = _path;
    cache.load(path, [self, path](const QImage& image) {
        // The answer may come after the widget is gone or its path has changed; such an image is
        // dropped.
        if (!self || self->_path != path || self->_resolvedType != PathType::url) return;
        self->_loading = false;
        self->_image = image;
        if (self->_spinner) self->_spinner->hide();
        // A side without a fixed length takes its hint from the image.
        self->updateGeometry();
        self->update();
    });
}

void ImageWidget::resizeEvent(QResizeEvent*) {
    if (_spinner) _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}

void ImageWidget::paintEvent(QPaintEvent*) {
    resolve();
    if (_loading) return;  // the spinner shows over a transparent box
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    p.setClipPath(clip);
    if (_image.isNull()) {
        p.fillRect(rect(), placeholderColor());
        return;
    }
    const QSizeF box = size();
    QSizeF s = _image.deviceIndependentSize();
    // In a 100 by 100 box, contain turns 200 by 100 into 100 by 50 and enlarges 50 by 50 to the
    // full box; scaleDown leaves the latter as it is. The result is centred.
    switch (_fit) {
    case ImageFit::fill:
        s = box;
        break;
    case ImageFit::contain:
        s.scale(box, Qt::KeepAspectRatio);
        break;
    case ImageFit::scaleDown:
        if (s.width() > box.width() || s.height() > box.height()) s.scale(box, Qt::KeepAspectRatio);
        break;
    }
    const QRectF target((box.width() - s.width()) / 2, (box.height() - s.height()) / 2, s.width(), s.height());
    p.drawImage(target, _image);
}
