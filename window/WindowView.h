// What the window model asks of a window: its controls' state, its boxes and dialogs, and the
// system's answers about paths as the window's toolkit gives them.
#pragma once

#include "window/Controls.h"
#include "window/Preview.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

enum class TBoxIcon { None, Error, Warning };

enum class TBoxButtons {
    Ok,
    YesNo,        // Yes the default
    OkOpenFolder, // OK the default, and "Открыть папку"
};

enum class TBoxAnswer { Ok, Yes, No, OpenFolder };

// Which of the window's boxes a message is: a face may place or name them apart (in this order).
enum class TMessageKind { StopQuestion, Done, OpenFolderFailed, Error };

// Which filter a file dialog starts with: archives, ZL files, or all files (the list holds all
// three, in this order).
enum class TFileKind { Archive, Zl, Any };

// A message box: its text, and below it a detail (the file concerned, or a run's summary) and,
// for an error, what it means and what to try.
struct TMessage {
    TMessageKind Kind = TMessageKind::Error;
    std::string Caption{};
    std::string Text{};
    std::string Detail{};
    std::string Help{};
    TBoxIcon Icon = TBoxIcon::None;
    TBoxButtons Buttons = TBoxButtons::Ok;
};

// One face of the window: each maps these calls onto its own controls. Texts are UTF-8.
class TWindowView {
public:
    virtual ~TWindowView() = default;

    // An edit box's or a caption's text.
    virtual std::string Text(TControl control) const = 0;
    virtual void SetText(TControl control, std::string_view text) = 0;
    // A check box or a radio button; checking one radio button clears the other.
    virtual bool Checked(TControl control) const = 0;
    virtual void SetChecked(TControl control, bool checked) = 0;
    virtual bool Enabled(TControl control) const = 0;
    virtual void SetEnabled(TControl control, bool enabled) = 0;
    virtual void SetTabStop(TControl control, bool on) = 0;
    // Once controls were disabled: where the toolkit would leave the keyboard on one of them, it
    // goes to `fallback`.
    virtual void MoveFocusOffDisabled(TControl fallback) = 0;
    // Empties the log and the status bar's field for the whole run, for a new run.
    virtual void ClearRunDisplay() = 0;
    // Whether a file dropped on the window is taken at the door; a run refuses them.
    virtual void AcceptDrops(bool accept) = 0;

    // Shows a box and waits for its answer.
    virtual TBoxAnswer Show(const TMessage& message) = 0;
    // The open-file dialog, its filter set for `kind`: the chosen path, or nothing on cancel.
    virtual std::optional<std::string> ChooseFile(TFileKind kind) = 0;
    // The save dialog that names a packing's output, with the open dialog's filters, that of ZL
    // files or of archives chosen, and `suggested` (a full path) as its first name; it asks
    // before a file is replaced. The chosen path, or nothing on cancel.
    virtual std::optional<std::string> ChooseSaveFile(bool zlFile,
                                                      const std::string& suggested) = 0;
    // The folder picker: the chosen folder, or empty text on cancel.
    virtual std::string ChooseFolder(std::string_view title) = 0;
    // Opens a folder in the desktop's file manager; true when it could.
    virtual bool OpenFolder(const std::string& folder) = 0;

    // The contents were read anew or filtered: the tree is drawn again from the model's.
    virtual void ShowContents() = 0;
    // The preview pane shows `preview`.
    virtual void ShowPreview(const TPreview& preview) = 0;
    // A new private folder in the system's temporary place that lasts as long as the window, for
    // rows dragged out; empty when none could be made.
    virtual std::string NewTempFolder() = 0;

    // Lets through what was posted to the window and what is sent to it, but no input: a run
    // that let no event through still sees a close request made meanwhile.
    virtual void LetPostedThrough() = 0;
    // Runs `task` once the handler at hand has been left.
    virtual void Later(std::function<void()> task) = 0;
    // Asks the window to close, as its close button does.
    virtual void Close() = 0;

    // A path made absolute against the current folder, with the system's separators.
    virtual std::string FullPath(const std::string& path) const = 0;
    virtual bool IsFolder(const std::string& path) const = 0;
    // The user's own folder.
    virtual std::string HomeFolder() const = 0;
};

} // namespace dorvane
