#include <gtest/gtest.h>

#include <QApplication>

namespace {
void setDefault(const char* name, const QByteArray& value) {
    if (qgetenv(name).isEmpty()) qputenv(name, value);
}
}  // namespace

int main(int argc, char** argv) {
    // Headless, silent, and with the sources' assets at hand.
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("ORVANTA_MPV_AO", "null");
    setDefault("ORVANTA_TEST_ASSETS", ORVANTA_SOURCE_DIR "/assets");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
