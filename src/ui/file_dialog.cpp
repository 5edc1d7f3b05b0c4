#include "ui/file_dialog.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#endif

#include "ui/desktop_language.h"
#include "ui/window_presence.h"

namespace kestavo {

namespace {

ModalHost& modal_host() {
    static ModalHost host;
    return host;
}

class ModalDialog;
// The dialog on screen, if any: one at a time.
ModalDialog* g_open_dialog = nullptr;

bool gtk_ready() {
    static int state = 0;  // 0 untried, 1 ready, 2 failed
    if (state == 0) {
        // GTK must not switch the process to the desktop's locale: numbers
        // everywhere else are read and written with '.'. Only the categories
        // its dialogs need (their language, and a character type that holds
        // their titles) come from the desktop.
        gtk_disable_setlocale();
        follow_desktop_language();
        state = gtk_init_check(nullptr, nullptr) ? 1 : 2;
        if (state == 2) {
            std::fputs("Kestavo : les boîtes de dialogue de fichiers ne peuvent pas s'ouvrir (GTK).\n", stderr);
        }
    }
    return state == 1;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char flip_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c - 'A' + 'a'); }

void pump_gtk() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A dialog above the main window, ours from creation to end. Escape or a
// window manager's close box makes GTK answer and then destroy the dialog
// unless its delete event is stopped; a dialog destroyed from outside never
// answers at all. Either way the dialog ends exactly once, as cancelled, and
// is destroyed only when it is still there.
class ModalDialog {
public:
    explicit ModalDialog(GtkWidget* dialog) : dialog_(dialog) {
        // Our own reference: the object outlives a destruction by GTK.
        g_object_ref(dialog_);
        g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
        g_signal_connect(dialog_, "delete-event", G_CALLBACK(on_delete), this);
        g_signal_connect(dialog_, "destroy", G_CALLBACK(on_destroy), this);
    }
    ~ModalDialog() {
        if (g_open_dialog == this) g_open_dialog = nullptr;
        GdkDisplay* display = gtk_widget_get_display(dialog_);
        g_signal_handlers_disconnect_by_data(dialog_, this);
        if (!destroyed_) gtk_widget_destroy(dialog_);
        g_object_unref(dialog_);
        pump_gtk();
        // GDK sends what it has buffered when it next looks for events,
        // which it skips while a frame of the dialog is under way, and
        // nothing runs GTK again until the next dialog: the dialog's
        // destruction could wait there, the dialog staying on screen, dead,
        // over the window (and another program closing it then would make
        // GDK end ours on an X error).
        gdk_display_sync(display);
    }
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    GtkWidget* widget() const { return dialog_; }
    bool destroyed() const { return destroyed_; }
    bool on_screen() const { return !destroyed_ && gtk_widget_get_mapped(dialog_); }

    // The first answer counts; any later one is no answer.
    void end(gint response) {
        if (done_) return;
        response_ = response;
        done_ = true;
    }

    // Shows the dialog above the main window and waits for its answer, the
    // main window redrawing meanwhile. GTK_RESPONSE_CANCEL when the main
    // window is gone: nobody is left to answer.
    gint run() {
        const ModalHost host = modal_host();
        if (host.wait && !host.wait()) return GTK_RESPONSE_CANCEL;
        gtk_widget_realize(dialog_);
#ifdef GDK_WINDOWING_X11
        GdkDisplay* display = gtk_widget_get_display(dialog_);
        const ::Window xid = host.parent ? glfwGetX11Window(host.parent) : 0;
        if (xid != 0 && GDK_IS_X11_DISPLAY(display)) {
            if (GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, xid)) {
                gdk_window_set_transient_for(gtk_widget_get_window(dialog_), parent);
                g_object_unref(parent);
            }
        }
#endif
        expect_vanishing();
        gtk_widget_show(dialog_);
        g_open_dialog = this;
        while (true) {
            pump_gtk();
            if (!done_ && host.wait && !host.wait()) end(GTK_RESPONSE_CANCEL);
            if (done_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        g_open_dialog = nullptr;
        return response_;
    }

private:
    // Another program may destroy the dialog's windows under GTK (the
    // dialog's own and those inside it): GTK's late requests about them then
    // fail, which must not end the program.
    void expect_vanishing() {
#ifdef GDK_WINDOWING_X11
        GdkWindow* window = gtk_widget_get_window(dialog_);
        if (!window || !GDK_IS_X11_WINDOW(window)) return;
        GdkDisplay* display = gdk_window_get_display(window);
        Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
        gdk_x11_display_error_trap_push(display);
        std::vector<::Window> todo{GDK_WINDOW_XID(window)};
        while (!todo.empty()) {
            const ::Window w = todo.back();
            todo.pop_back();
            expect_window_may_vanish(w);
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(xdisplay, w, &root, &parent, &children, &count) && children) {
                todo.insert(todo.end(), children, children + count);
                XFree(children);
            }
        }
        gdk_x11_display_error_trap_pop_ignored(display);
#endif
    }

    static void on_response(GtkDialog*, gint response, gpointer self) { static_cast<ModalDialog*>(self)->end(response); }
    // GtkDialog has answered GTK_RESPONSE_DELETE_EVENT already: the dialog
    // stays, for us to destroy once.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<ModalDialog*>(data);
        self->destroyed_ = true;
        self->end(GTK_RESPONSE_NONE);
    }

    GtkWidget* dialog_;
    gint response_ = GTK_RESPONSE_NONE;
    bool done_ = false;
    bool destroyed_ = false;
};

std::optional<std::filesystem::path> run_dialog(const DialogPlan& plan) {
    if (g_open_dialog || !gtk_ready()) return std::nullopt;
    const GtkFileChooserAction action = plan.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    ModalDialog dialog(gtk_file_chooser_dialog_new(plan.title.c_str(), nullptr, action, "_Annuler",
                                                   GTK_RESPONSE_CANCEL, plan.save ? "_Enregistrer" : "_Ouvrir",
                                                   GTK_RESPONSE_ACCEPT, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.widget());
    gtk_window_set_modal(GTK_WINDOW(dialog.widget()), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (plan.save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, plan.confirm_overwrite ? TRUE : FALSE);
        if (!plan.default_name.empty()) gtk_file_chooser_set_current_name(chooser, plan.default_name.c_str());
    }
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, plan.filter_name.c_str());
    for (const std::string& p : plan.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser owns the filter

    if (dialog.run() != GTK_RESPONSE_ACCEPT || dialog.destroyed()) return std::nullopt;
    std::optional<std::filesystem::path> chosen;
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
        chosen = std::filesystem::path(name);
        g_free(name);
    }
    return chosen;
}

}  // namespace

std::vector<std::string> extension_patterns(std::span<const std::string> extensions) {
    std::vector<std::string> patterns;
    for (std::string_view ext : extensions) {
        if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
        if (ext.empty() || ext.find_first_of("/\\*?[]") != std::string_view::npos) continue;
        std::string p = "*.";
        for (char c : ext) {
            if (is_ascii_letter(c)) {
                p += '[';
                p += c;
                p += flip_case(c);
                p += ']';
            } else {
                p += c;
            }
        }
        patterns.push_back(std::move(p));
    }
    if (patterns.empty()) patterns.push_back("*");
    return patterns;
}

std::string default_file_name(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    if (name == "." || name == "..") return {};
    return std::string(name);
}

DialogPlan plan_save_dialog(const SaveDialogRequest& request) {
    return DialogPlan{request.title, request.filter.name, extension_patterns(request.filter.extensions),
                      default_file_name(request.default_name), true, request.confirm_overwrite};
}

DialogPlan plan_open_dialog(const OpenDialogRequest& request) {
    return DialogPlan{request.title, request.filter.name, extension_patterns(request.filter.extensions), {}, false};
}

std::optional<std::filesystem::path> save_file_dialog(const SaveDialogRequest& request) {
    return run_dialog(plan_save_dialog(request));
}

std::optional<std::filesystem::path> open_file_dialog(const OpenDialogRequest& request) {
    return run_dialog(plan_open_dialog(request));
}

std::string replace_question(std::span<const std::filesystem::path> paths) {
    std::string names;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) names += i + 1 == paths.size() ? " et " : ", ";
        names += "« " + paths[i].filename().string() + " »";
    }
    return paths.size() == 1 ? "Un fichier nommé " + names + " existe déjà. Le remplacer ?"
                             : "Des fichiers nommés " + names + " existent déjà. Les remplacer ?";
}

bool confirm_replace_dialog(std::span<const std::filesystem::path> paths) {
    if (paths.empty()) return true;
    if (g_open_dialog || !gtk_ready()) return false;
    const std::string question = replace_question(paths);
    // The names go in as an argument, never as the format itself.
    ModalDialog dialog(
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.c_str()));
    GtkWidget* widget = dialog.widget();
    gtk_window_set_title(GTK_WINDOW(widget), paths.size() == 1 ? "Remplacer le fichier ?" : "Remplacer les fichiers ?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s", paths.front().parent_path().c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(widget), "_Annuler", GTK_RESPONSE_CANCEL, "_Remplacer", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    return dialog.run() == GTK_RESPONSE_ACCEPT;
}

FileDialogs native_file_dialogs() {
    const auto filter_of = [](const FileChoice& c) { return FileFilter{c.filter_name, c.extensions}; };
    FileDialogs d;
    d.choose_save_path = [filter_of](const FileChoice& c) {
        return save_file_dialog(SaveDialogRequest{c.title, filter_of(c), c.default_name, c.dialog_confirms_replace});
    };
    d.choose_open_path = [filter_of](const FileChoice& c) {
        return open_file_dialog(OpenDialogRequest{c.title, filter_of(c)});
    };
    d.confirm_replace = [](std::span<const std::filesystem::path> paths) { return confirm_replace_dialog(paths); };
    return d;
}

bool file_dialog_open() { return g_open_dialog != nullptr && g_open_dialog->on_screen(); }

void cancel_file_dialog() {
    if (g_open_dialog) g_open_dialog->end(GTK_RESPONSE_CANCEL);
}

ModalHost set_modal_host(ModalHost host) { return std::exchange(modal_host(), std::move(host)); }

}  // namespace kestavo
