#pragma once
// What the main form decides while it loads, without widgets: settings file, window bounds,
// installation id, database path, timer intervals.
#include <QRect>
#include <QString>

class TqxPreferences;

namespace plat {

// Loading "setting.xml".
enum class PreferencesLoad { Loaded, Missing, Unreadable };
// Loads the settings. A file that is there but cannot be read is copied to
// "setting.unreadable.xml" beside it before anything can save over it (keptCopy names the copy);
// the defaults stay in force.
PreferencesLoad LoadPreferences(TqxPreferences &preferences, QString &keptCopy);

// Each of "quillboxwidth", "quillboxheight", "quillboxtop", "quillboxleft" that is 0 becomes the
// work area's width, height, top or left; answers the bounds the form takes.
QRect WindowBounds(TqxPreferences &preferences, const QRect &workArea);
// The window's outer bounds moved, and shrunk when larger, into the work area, so that its title
// bar is on the screen whatever was stored (a screen gone, bounds of a larger screen).
QRect FitIntoWorkArea(const QRect &bounds, const QRect &workArea);

// A new installation id: "{" 8-4-4-4-12 upper-case hexadecimal digits "}".
QString NewInstallationId();
// Stores a new id when "quillboxid" is empty; true when it did (the caller saves).
bool EnsureInstallationId(TqxPreferences &preferences);

// Milliseconds of the mark-read timer: seconds * 1000, 0 gives 100.
int MarkReadInterval(int seconds);
// Milliseconds of a minutes setting; 0 means the timer stays off.
int MinutesInterval(int minutes);

// The database the form opens: "lastaccessedfile" when that file exists, else the documents
// folder's "quillbox.db". mustCreate is set when the chosen file is missing or empty.
QString ResolveDatabasePath(const QString &lastAccessed, const QString &documentsFolder, bool &mustCreate);
// Copies the empty database to the path (".db" added when the path has another extension);
// answers the path written, empty on failure.
QString CreateDatabaseFile(const QString &path, const QString &cleanDatabase);
// The installation's empty database: the install tree's "clean.db", one folder above the
// program's own folder.
QString CleanDatabaseFile(const QString &programFolder);

} // namespace plat
