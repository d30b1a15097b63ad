/*
 * Checks how ImageWidget picks its source from a path (web address, file or asset), how it draws
 * the picture or a placeholder box, and how NetworkImageCache keeps fetched pictures. The cache is
 * one shared instance, so the fixture gives it a folder inside a temporary directory and resets
 * its limits for each test. Fetches go to a local HttpTestServer, whose hit counts show whether a
 * picture came from the network or from the cache.
 */
#include "common/view/http_test_server.h"
#include "common/view/widget/image_widget.h"
#include "common/view/widget/network_image_cache.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
QByteArray png(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Draws the widget at its preferred size without its window background, so places it leaves
// unpainted stay transparent. The size is at least 1 x 1 because an empty image cannot be painted
// on.
QImage render(QWidget* w) {
    w->resize(w->sizeHint().expandedTo(QSize(1, 1)));
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Allows a difference below 20 per channel for scaling and smoothing. The alpha check keeps an
// unpainted pixel from passing as a colour, for example transparent black as black.
bool near(QRgb a, const QColor& b) {
    const QColor c = QColor::fromRgba(a);
    return c.alpha() > 200 && qAbs(c.red() - b.red()) < 20 && qAbs(c.green() - b.green()) < 20 &&
           qAbs(c.blue() - b.blue()) < 20;
}

class ImageWidgetTest : public ::testing::Test {
protected:
    // The working directory moves to the temporary folder because relative paths such as red.png
    // are resolved against it. The limits are set anew each time since some tests lower them. The
    // tests load after close(), so the cache must open its index again by itself.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previousCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        NetworkImageCache::instance().setFolder(dir.filePath("cache"));
        NetworkImageCache::instance().setMaxBytes(200ll * 1024 * 1024);
        NetworkImageCache::instance().setMaxImageBytes(20ll * 1024 * 1024);
        NetworkImageCache::instance().setMaxAgeSeconds(3600);
        NetworkImageCache::instance().close();
    }
    // The temporary folder is deleted after this, when the members are destroyed. The cache must
    // have closed its index and the process must have left the folder by then, as some systems
    // refuse to remove files or folders in use.
    void TearDown() override {
        NetworkImageCache::instance().close();
        NetworkImageCache::instance().setFolder(QString());
        QDir::setCurrent(previousCwd);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    FakePlatform platform;
    QTemporaryDir dir;
    QString previousCwd;
    HttpTestServer server;
};
}  // namespace

TEST_F(ImageWidgetTest, PathTypes) {
    // The file really exists, so the result url shows that the start of the name is judged before
    // the disk is asked.
    writeFile("https-named-file.png", png({4, 4}, Qt::red));
    writeFile("relative.png", png({4, 4}, Qt::red));
    QDir(dir.path()).mkpath("folder.png");
    struct Case {
        QString path;
        PathType type;
    } cases[] = {
        {"https://example.invalid/a.png", PathType::url},
        {"http://127.0.0.1/a.png", PathType::url},
        {"https-named-file.png", PathType::url},  // never taken as a file name
        {"relative.png", PathType::file},         // a file in the working folder wins over an asset
        {dir.filePath("relative.png"), PathType::file},
        {"folder.png", PathType::asset},          // a folder is not a file
        {"assets/images/ic_orvanta_logo.png", PathType::asset},
        {"", PathType::asset},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageWidget::pathTypeOf(c.path), c.type) << c.path.toStdString();
}

TEST_F(ImageWidgetTest, AssetsFilesAndTheLightBlueBox) {
    ImageWidget asset("assets/images/ic_orvanta_logo.png", 120, 60);
    EXPECT_EQ(asset.shown(), ImageWidget::Shown::image);

    for (const QString& missing : {QString(), QStringLiteral("assets/images/not-there.png")}) {
        ImageWidget w(missing, 40, 30);
        EXPECT_EQ(w.shown(), ImageWidget::Shown::placeholder);
        const QImage drawn = render(&w);
        EXPECT_TRUE(near(drawn.pixel(20, 15), ImageWidget::placeholderColor())) << missing.toStdString();
    }

    writeFile("red.png", png({10, 10}, Qt::red));
    ImageWidget file("red.png", 100, 100);
    EXPECT_EQ(file.shown(), ImageWidget::Shown::image);
}

// In a 100 x 100 box the 10 x 10 picture covers only about 45 to 54 on both axes, so (40, 40) is
// bare. The 200 x 100 picture shrinks to 100 x 50 and covers rows 25 to 74: (1, 50) is inside and
// (50, 10) is above it. With fill, (50, 10) is covered as well.
TEST_F(ImageWidgetTest, PicturesKeepTheirAspectAndAreOnlyScaledDown) {
    writeFile("small.png", png({10, 10}, Qt::red));
    writeFile("wide.png", png({200, 100}, Qt::blue));

    ImageWidget small("small.png", 100, 100);
    QImage drawn = render(&small);
    EXPECT_TRUE(near(drawn.pixel(50, 50), Qt::red));
    EXPECT_FALSE(near(drawn.pixel(40, 40), Qt::red)) << "a small picture is not enlarged";

    ImageWidget wide("wide.png", 100, 100);
    drawn = render(&wide);
    EXPECT_TRUE(near(drawn.pixel(50, 50), Qt::blue));
    EXPECT_TRUE(near(drawn.pixel(1, 50), Qt::blue)) << "scaled to the box's width";
    EXPECT_FALSE(near(drawn.pixel(50, 10), Qt::blue)) << "and centred with its aspect ratio";

    ImageWidget filled("wide.png", 100, 100, 0, ImageFit::fill);
    drawn = render(&filled);
    EXPECT_TRUE(near(drawn.pixel(50, 10), Qt::blue));

    // With a radius of 30 the corner's circle is centred at (30, 30); (1, 1) is about 41 away from
    // it and so is cut off.
    ImageWidget rounded("small.png", 100, 100, 30, ImageFit::fill);
    drawn = render(&rounded);
    EXPECT_FALSE(near(drawn.pixel(1, 1), Qt::red)) << "corners are clipped";
    EXPECT_TRUE(near(drawn.pixel(50, 50), Qt::red));
}

TEST_F(ImageWidgetTest, NetworkImageShowsASpinnerThenThePictureAndIsCachedOnDisk) {
    // The delay of 150 ms leaves time to see the loading state.
    server.set("/pic.png", {200, png({20, 20}, Qt::green), "image/png", 150});
    const QString url = server.url("/pic.png");
    auto* w = new ImageWidget(url, 60, 60);
    EXPECT_EQ(w->pathType(), PathType::url);
    EXPECT_EQ(w->shown(), ImageWidget::Shown::loading);
    ASSERT_TRUE(waitUntil([&] { return w->shown() != ImageWidget::Shown::loading; }, 10000));
    EXPECT_EQ(w->shown(), ImageWidget::Shown::image);
    EXPECT_TRUE(near(render(w).pixel(30, 30), Qt::green));
    delete w;

    NetworkImageCache& cache = NetworkImageCache::instance();
    EXPECT_EQ(cache.entryCount(), 1);
    const auto file = cache.cachedFile(url);
    ASSERT_TRUE(file);
    EXPECT_TRUE(QFile::exists(*file));
    EXPECT_FALSE(file->contains("pic")) << "files are named by a hash of the address";

    // From memory: shown at once; from disk after the memory is gone: no new fetch.
    ImageWidget again(url, 60, 60);
    EXPECT_EQ(again.shown(), ImageWidget::Shown::image);
    // With the memory emptied and the index closed, the next widget can only use what is on disk.
    // The hit count of 1 proves that it did not fetch again.
    cache.clearMemory();
    cache.close();
    ImageWidget fromDisk(url, 60, 60);
    ASSERT_TRUE(waitUntil([&] { return fromDisk.shown() == ImageWidget::Shown::image; }, 5000));
    EXPECT_EQ(server.hits("/pic.png"), 1);
}

// Covers four failures: a path the server does not know, a body that is no picture, a picture
// above the size limit, and a port where nothing is expected to listen. The limit of 1000 bytes
// has to stay below the encoded size of the 600 x 600 picture, and a single flat colour compresses
// well.
TEST_F(ImageWidgetTest, FailedFetchesShowTheLightBlueBoxAndStoreNothing) {
    server.set("/text", {200, "this is not a picture", "text/plain", 0});
    server.set("/big.png", {200, png({600, 600}, Qt::red), "image/png", 0});
    NetworkImageCache::instance().setMaxImageBytes(1000);
    for (const QString& path : {QStringLiteral("/missing.png"), QStringLiteral("/text"), QStringLiteral("/big.png")}) {
        ImageWidget w(server.url(path), 40, 40);
        ASSERT_TRUE(waitUntil([&] { return w.shown() != ImageWidget::Shown::loading; }, 10000)) << path.toStdString();
        EXPECT_EQ(w.shown(), ImageWidget::Shown::placeholder) << path.toStdString();
        EXPECT_TRUE(near(render(&w).pixel(20, 20), ImageWidget::placeholderColor()));
    }
    ImageWidget unreachable("http://127.0.0.1:1/none.png", 40, 40);
    ASSERT_TRUE(waitUntil([&] { return unreachable.shown() != ImageWidget::Shown::loading; }, 10000));
    EXPECT_EQ(unreachable.shown(), ImageWidget::Shown::placeholder);
    EXPECT_EQ(NetworkImageCache::instance().entryCount(), 0);
}

// All three loads start before the event loop runs, and the delayed reply keeps the first fetch
// open. Each caller still gets its own answer, but the server sees one request.
TEST_F(ImageWidgetTest, RequestsForOneAddressShareOneFetch) {
    server.set("/shared.png", {200, png({8, 8}, Qt::red), "image/png", 200});
    NetworkImageCache& cache = NetworkImageCache::instance();
    int answers = 0;
    for (int i = 0; i < 3; ++i) cache.load(server.url("/shared.png"), [&](const QImage& image) {
        EXPECT_FALSE(image.isNull());
        ++answers;
    });
    ASSERT_TRUE(waitUntil([&] { return answers == 3; }, 10000));
    EXPECT_EQ(server.hits("/shared.png"), 1);
}

TEST_F(ImageWidgetTest, TheLeastRecentlyUsedImagesGoWhenTheCacheIsFull) {
    NetworkImageCache& cache = NetworkImageCache::instance();
    const QByteArray picture = png({64, 64}, Qt::red);
    // Room for two pictures and 10 spare bytes, so the third forces one out. Each load is awaited
    // before the next, which makes a.png the least recently used.
    cache.setMaxBytes(picture.size() * 2 + 10);
    for (const char* path : {"/a.png", "/b.png", "/c.png"}) {
        server.set(path, {200, picture, "image/png", 0});
        bool done = false;
        cache.load(server.url(path), [&](const QImage&) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    }
    EXPECT_EQ(cache.entryCount(), 2);
    EXPECT_FALSE(cache.cachedFile(server.url("/a.png")));
    EXPECT_TRUE(cache.cachedFile(server.url("/c.png")));
    EXPECT_LE(cache.totalBytes(), picture.size() * 2 + 10);
}

TEST_F(ImageWidgetTest, ADamagedIndexOrAMissingFileIsMendedByFetchingAgain) {
    NetworkImageCache& cache = NetworkImageCache::instance();
    server.set("/x.png", {200, png({8, 8}, Qt::blue), "image/png", 0});
    const QString url = server.url("/x.png");
    auto load = [&] {
        QImage got;
        bool done = false;
        cache.load(url, [&](const QImage& image) { got = image; done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }, 10000));
        return got;
    };
    EXPECT_FALSE(load().isNull());
    const auto file = cache.cachedFile(url);
    ASSERT_TRUE(file);
    // The index still lists the file. Memory is emptied too, as it could otherwise answer and hide
    // the loss; the second hit shows the new fetch.
    QFile::remove(*file);
    cache.clearMemory();
    EXPECT_FALSE(load().isNull());
    EXPECT_EQ(server.hits("/x.png"), 2);

    // The cache must let go of the index before it is overwritten with bytes that are no SQLite
    // database. The wal and shm files belong to the old database and are removed so that none of
    // its content can come back. The cache then has to start over with a single entry.
    cache.close();
    cache.clearMemory();
    QFile index(dir.filePath("cache/index.sqlite3"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(QByteArray(4096, 'x'));
    index.close();
    QFile::remove(dir.filePath("cache/index.sqlite3-wal"));
    QFile::remove(dir.filePath("cache/index.sqlite3-shm"));
    EXPECT_FALSE(load().isNull());
    EXPECT_EQ(cache.entryCount(), 1);
}

TEST_F(ImageWidgetTest, AnOldCopyIsFetchedAgainAndStillUsedWhenTheFetchFails) {
    NetworkImageCache& cache = NetworkImageCache::instance();
    server.set("/old.png", {200, png({8, 8}, Qt::red), "image/png", 0});
    const QString url = server.url("/old.png");
    bool done = false;
    cache.load(url, [&](const QImage&) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    cache.clearMemory();
    // A limit below zero makes even a copy stored a moment ago too old. The cache therefore asks
    // the server again, gets status 500 and falls back to the red picture on disk; two hits prove
    // that it tried.
    cache.setMaxAgeSeconds(-1);  // everything is old now
    server.set("/old.png", {500, "down", "text/plain", 0});
    QImage got;
    done = false;
    cache.load(url, [&](const QImage& image) { got = image; done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    EXPECT_EQ(server.hits("/old.png"), 2);
    ASSERT_FALSE(got.isNull());
    EXPECT_TRUE(near(got.pixel(4, 4), Qt::red));
}
