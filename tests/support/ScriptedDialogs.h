// Dialogs for tests: answers come from a script, and every call is recorded.
#pragma once

#include "toolkit/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace fotarium {

class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        QString kind; // "askYesNo", "askOkCancel", "notice", "error", "inputText", "chooseColour", "chooseFolders", "printPreview"
        QString text;
    };

    // Answers, taken in order; a question with no scripted answer gets No/Cancel.
    std::deque<bool> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<QStringList>> folderLists;
    // Runs while a question is "open", before its answer is given: lets a test
    // play what a timer tick would do meanwhile.
    std::function<void()> whileAsking;
    // Called with the preview's paint function, for tests that lay out pages.
    std::function<void(const std::function<void(QPrinter&)>&)> onPreview;

    std::vector<Call> calls;

    bool askYesNo(const QString& text) override { return answer("askYesNo", text); }
    bool askOkCancel(const QString& text) override { return answer("askOkCancel", text); }
    void notice(const QString& text) override { calls.push_back({"notice", text}); }
    void error(const QString& text) override { calls.push_back({"error", text}); }
    std::optional<QString> inputText(const QString&, const QString& prompt, const QString&) override
    {
        calls.push_back({"inputText", prompt});
        return pop(inputs);
    }
    std::optional<QColor> chooseColour() override
    {
        calls.push_back({"chooseColour", {}});
        return pop(colours);
    }
    std::optional<QStringList> chooseFolders(const QString& caption, const QString&, const QStringList&) override
    {
        calls.push_back({"chooseFolders", caption});
        return pop(folderLists);
    }
    void printPreview(const std::function<void(QPrinter&)>& paint) override
    {
        calls.push_back({"printPreview", {}});
        if (onPreview)
            onPreview(paint);
    }

    QStringList texts(const QString& kind) const
    {
        QStringList result;
        for (const auto& call : calls)
            if (call.kind == kind)
                result << call.text;
        return result;
    }

private:
    bool answer(const char* kind, const QString& text)
    {
        calls.push_back({kind, text});
        if (whileAsking)
            whileAsking();
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    template <typename T> static std::optional<T> pop(std::deque<std::optional<T>>& queue)
    {
        std::optional<T> value;
        if (!queue.empty()) {
            value.swap(queue.front());
            queue.pop_front();
        }
        return value;
    }
};

} // namespace fotarium
