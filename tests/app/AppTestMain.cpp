// The app tests run inside the program's own application object, so that an
// error thrown by an event handler takes the same path as in the program.
// Defining main() here keeps the shared test main out of this executable.
#include "app/FotariumApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    fotarium::FotariumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotarium"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
