// The application object: it catches whatever an event handler throws, so
// that an error ends only the command that raised it, and hands it to the
// installed error handler (the main window's LogException).
#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace fotarium {

class FotariumApplication : public QApplication {
    Q_OBJECT
public:
    using ErrorHandler = std::function<void(const std::exception_ptr&)>;

    FotariumApplication(int& argc, char** argv);

    // Until a handler is set (or after it is cleared with {}), errors go to
    // standard error and the program goes on.
    void setErrorHandler(ErrorHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void handle(const std::exception_ptr& error);

    ErrorHandler errorHandler_;
};

} // namespace fotarium
