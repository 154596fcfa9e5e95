// A window that is a record, the quiet operations and the small archive the window model's
// tests share.
#pragma once

#include "window/WindowModel.h"

#include "tests/fixtures/ArchiveBuilder.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RunHelpers.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace dorvane::test {

using namespace dorvane::fixtures;

// A window that is a record: texts, checks, enabled states and tab stops by control, the boxes
// shown with the answers a test gives, and the tasks left for later.
class TRecordingView final : public TWindowView {
public:
    std::map<TControl, std::string> Texts;
    std::map<TControl, bool> Checks;
    std::set<TControl> Disabled;
    std::set<TControl> TabStops;
    std::vector<TMessage> Boxes;
    std::function<TBoxAnswer(const TMessage&)> Answer = [](const TMessage&) {
        return TBoxAnswer::Ok;
    };
    std::vector<std::string> ButtonCaptions; // every caption the unpack button was given
    std::vector<std::string> Events;         // the calls a run's sequence is made of
    std::deque<std::function<void()>> LaterTasks;
    std::optional<std::string> ChosenFile;
    std::optional<std::string> SavedFile; // the save dialog's answer
    std::string ChosenFolder;
    std::vector<std::string> Opened;
    bool OpenSucceeds = true;
    std::function<void()> WhilePosting; // once, as what was posted is let through
    int ContentsShown = 0;
    std::vector<TPreview> Previews;
    std::string TempFolder; // none made unless a test gives one
    std::string Home = "/home/ирина";
    std::string Current = "/work";

    std::string Text(TControl control) const override {
        const auto it = Texts.find(control);
        return it == Texts.end() ? std::string() : it->second;
    }
    void SetText(TControl control, std::string_view text) override {
        Texts[control] = std::string(text);
        if (control == TControl::btnUnPack)
            ButtonCaptions.emplace_back(text);
    }
    bool Checked(TControl control) const override {
        const auto it = Checks.find(control);
        return it != Checks.end() && it->second;
    }
    void SetChecked(TControl control, bool checked) override {
        Checks[control] = checked;
        // One radio button checked clears the other, as in either toolkit.
        if (checked && control == TControl::rdbPkg)
            Checks[TControl::rdbZL] = false;
        if (checked && control == TControl::rdbZL)
            Checks[TControl::rdbPkg] = false;
    }
    bool Enabled(TControl control) const override { return Disabled.count(control) == 0; }
    void SetEnabled(TControl control, bool enabled) override {
        if (enabled)
            Disabled.erase(control);
        else
            Disabled.insert(control);
    }
    void SetTabStop(TControl control, bool on) override {
        if (on)
            TabStops.insert(control);
        else
            TabStops.erase(control);
    }
    void MoveFocusOffDisabled(TControl fallback) override {
        Events.push_back("focus " + std::to_string(static_cast<int>(fallback)));
    }
    void ClearRunDisplay() override { Events.emplace_back("clear"); }
    void AcceptDrops(bool accept) override {
        Events.emplace_back(accept ? "drops on" : "drops off");
    }
    TBoxAnswer Show(const TMessage& message) override {
        Boxes.push_back(message);
        Events.push_back("box " + message.Text);
        return Answer(message);
    }
    std::optional<std::string> ChooseFile(TFileKind kind) override {
        constexpr const char* names[] = {"pkg", "zl", "any"};
        Events.push_back(std::string("file dialog ") + names[static_cast<int>(kind)]);
        return ChosenFile;
    }
    std::optional<std::string> ChooseSaveFile(bool zlFile, const std::string& suggested) override {
        Events.push_back(std::string(zlFile ? "save dialog zl " : "save dialog pkg ") + suggested);
        return SavedFile;
    }
    void ShowContents() override { ++ContentsShown; }
    void ShowPreview(const TPreview& preview) override { Previews.push_back(preview); }
    std::string NewTempFolder() override { return TempFolder; }
    std::string ChooseFolder(std::string_view title) override {
        Events.push_back("folder dialog " + std::string(title));
        return ChosenFolder;
    }
    bool OpenFolder(const std::string& folder) override {
        Opened.push_back(folder);
        return OpenSucceeds;
    }
    void LetPostedThrough() override {
        Events.emplace_back("posted");
        if (auto act = std::exchange(WhilePosting, {}))
            act();
    }
    void Later(std::function<void()> task) override { LaterTasks.push_back(std::move(task)); }
    void Close() override { Events.emplace_back("close"); }
    std::string FullPath(const std::string& path) const override {
        return !path.empty() && path[0] == '/' ? path : Current + "/" + path;
    }
    bool IsFolder(const std::string& path) const override { return dorvane::test::IsDir(path); }
    std::string HomeFolder() const override { return Home; }

    void RunLater() {
        while (!LaterTasks.empty()) {
            auto task = std::move(LaterTasks.front());
            LaterTasks.pop_front();
            task();
        }
    }
};

// Window operations that keep nothing, and let a test act at the run's first event pump.
class TQuietOps final : public TBufferedOps {
public:
    using TBufferedOps::TBufferedOps;
    bool ShowAddr() override { return false; }
    bool RawCopy() override { return false; }
    std::function<void()> AtPump;
    int Flushes = 0;
    std::vector<std::string> Lines; // the log's lines, as the window would show them

private:
    void Show(const TPending& pending) override {
        ++Flushes;
        Lines.insert(Lines.end(), pending.Lines.begin(), pending.Lines.end());
    }
    void LetEventsRun() override {
        if (auto act = std::exchange(AtPump, {}))
            act();
    }
};

struct TWindow {
    TRecordingView View;
    TQuietOps Ops{Runs};
    TRunner Runs{Ops};
    TWindowModel Model{View, Runs, Ops};

    TWindow() { Model.Start(); }

    // Clicks the unpack button, the run given up on as hung after a minute.
    void ClickUnpack() {
        const THangGuard guard("the window's run");
        Model.Clicked(TControl::btnUnPack);
    }
};

// An archive of two groups and three files in `dir`, named in.pkg.
inline std::string SmallArchive(const TTempDir& dir) {
    WriteFile(dir / "in.pkg",
              BuildArchive(Group("", {Group("sub", {Stored("a.txt", "aaa"), Stored("b.txt", "b")}),
                                      Stored("last", "end")}))
                  .Bytes);
    return dir / "in.pkg";
}
} // namespace dorvane::test
