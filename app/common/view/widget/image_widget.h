#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <limits>

class RingSpinner;

enum class PathType { url, asset, file };

// How the picture fills its box: scaleDown keeps the aspect ratio and only ever
// shrinks; contain keeps it and fits; fill stretches to the box.
enum class ImageFit { scaleDown, contain, fill };

// A rounded box showing a network image (through the disk cache), a local file or
// a packaged asset. Never fails to draw: a failed or empty source shows a light-blue box.
class ImageWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    // Width, height and radius in logical pixels; an infinite width or height takes
    // all the space the surrounding layout gives.
    ImageWidget(const QString& path, double width, double height, double radius = 0,
                ImageFit fit = ImageFit::scaleDown, QWidget* parent = nullptr);

    // "http..." (so also "https...") is a network image; else an existing local file;
    // else an asset.
    static PathType pathTypeOf(const QString& path);

    QString path() const { return _path; }
    PathType pathType() const { return pathTypeOf(_path); }
    // What is drawn now.
    enum class Shown { loading, image, placeholder };
    Shown shown() const;
    QImage image() const { return _image; }
    QSize sizeHint() const override;

    static QColor placeholderColor();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void resolve();
    void startNetworkLoad();

    QString _path;
    double _width;
    double _height;
    double _radius;
    ImageFit _fit;
    PathType _resolvedType = PathType::asset;
    QString _resolvedFor;
    bool _resolved = false;
    QImage _image;
    bool _loading = false;
    RingSpinner* _spinner = nullptr;
};
