/*
 * Reports a failed start to the log, then to standard error, and last, if there is a display, in a
 * modal GTK window.
 */
#include "app/fatal_error_window.h"

#include <cstdio>

#include <gtk/gtk.h>

#include "base/logger.h"

namespace terrace {

namespace {

constexpr const char* kHeadline = "看台无法启动";

} // namespace

int report_fatal_start_error(const std::string& title, const std::string& message, DisplayState display)
{
    LOG_ERROR(log::kTargetLib, std::string(kHeadline) + "：" + message);
    std::fprintf(stderr, "%s：%s\n", kHeadline, message.c_str());
    std::fflush(stderr);
    // Everything above works without GTK; everything below needs it initialised.
    if (display == DisplayState::Missing)
        return 1;

    // There is no parent window to attach to. The texts pass through "%s" so that a percent sign
    // in them is not read as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", kHeadline);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    // Closing the window by its button, Escape or the window manager all end the wait.
    gtk_dialog_run(GTK_DIALOG(dialog));
    // gtk_dialog_run only waits; the dialog still has to be destroyed.
    gtk_widget_destroy(dialog);
    return 1;
}

} // namespace terrace
