<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Texts</name>
    <message>
        <source>Try &apos;varnolt --help&apos; for more information.</source>
        <translation>Mit &apos;varnolt --help&apos; erhalten Sie weitere Informationen.</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>Option %1 erfordert einen Wert</translation>
    </message>
    <message>
        <source>more than one directory given</source>
        <translation>mehr als ein Ordner angegeben</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>could not move to the trash %1: %2</source>
        <translation>%1 konnte nicht in den Papierkorb verschoben werden: %2</translation>
    </message>
    <message>
        <source>could not delete %1: %2</source>
        <translation>%1 konnte nicht gelöscht werden: %2</translation>
    </message>
    <message>
        <source>File types for --type:</source>
        <translation>Dateitypen für --type:</translation>
    </message>
    <message>
        <source>%1 (browsing only)</source>
        <translation>%1 (nur zum Ansehen)</translation>
    </message>
    <message>
        <source>give one of --list and --delete</source>
        <translation>geben Sie entweder --list oder --delete an</translation>
    </message>
    <message>
        <source>no directory given</source>
        <translation>kein Ordner angegeben</translation>
    </message>
    <message>
        <source>give --type or --mask, not both</source>
        <translation>geben Sie --type oder --mask an, nicht beides</translation>
    </message>
    <message>
        <source>it is not UTF-8</source>
        <translation>kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>it matches every file and can only be browsed</source>
        <translation>passt auf jede Datei und dient nur zum Ansehen</translation>
    </message>
    <message>
        <source>bad mask &apos;%1&apos;: %2</source>
        <translation>ungültige Maske &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>no file type %1 (0 to %2)</source>
        <translation>kein Dateityp %1 (0 bis %2)</translation>
    </message>
    <message>
        <source>file type %1 (%2) can only be browsed</source>
        <translation>Dateityp %1 (%2) dient nur zum Ansehen</translation>
    </message>
    <message>
        <source>cannot search %1: the current directory no longer exists</source>
        <translation>%1 kann nicht durchsucht werden: der aktuelle Ordner existiert nicht mehr</translation>
    </message>
    <message>
        <source>bad --exclude &apos;%1&apos;: it is not UTF-8</source>
        <translation>ungültiges --exclude &apos;%1&apos;: kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>%1 (in the stored Skip folders; --no-exclude leaves them out)</source>
        <translation>%1 (in den gespeicherten &quot;Ordner überspringen&quot;; --no-exclude lässt sie weg)</translation>
    </message>
    <message>
        <source>bad --exclude: %1</source>
        <translation>ungültiges --exclude: %1</translation>
    </message>
    <message>
        <source>cannot search %1: %2</source>
        <translation>%1 kann nicht durchsucht werden: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 Nothing was deleted.</source>
        <translation>%1 Es wurde nichts gelöscht.</translation>
    </message>
    <message>
        <source>could not write the list: %1</source>
        <translation>die Liste konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>could not write the list: %1; nothing was deleted</source>
        <translation>die Liste konnte nicht geschrieben werden: %1; es wurde nichts gelöscht</translation>
    </message>
    <message>
        <source>options other than --help and --version need --list or --delete</source>
        <translation>Optionen außer --help und --version erfordern --list oder --delete</translation>
    </message>
    <message>
        <source>cannot open %1: the current directory no longer exists</source>
        <translation>%1 kann nicht geöffnet werden: der aktuelle Ordner existiert nicht mehr</translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation>Einstellungsdatei: %1</translation>
    </message>
    <message>
        <source>Delphi unit &amp; backup files 1 (*.dcu,*.~*)</source>
        <translation>Delphi-Unit- &amp; Sicherungsdateien 1 (*.dcu,*.~*)</translation>
    </message>
    <message>
        <source>Delphi backup files (*.~*)</source>
        <translation>Delphi-Sicherungsdateien (*.~*)</translation>
    </message>
    <message>
        <source>Delphi compiled unit files (*.dcu)</source>
        <translation>Kompilierte Delphi-Units (*.dcu)</translation>
    </message>
    <message>
        <source>DOS backup files (*.bak)</source>
        <translation>DOS-Sicherungsdateien (*.bak)</translation>
    </message>
    <message>
        <source>All files (*.*) - for searching only!!</source>
        <translation>Alle Dateien (*.*) - nur zum Suchen!!</translation>
    </message>
    <message>
        <source>Editor backup files (*~, *.orig, *.rej)</source>
        <translation>Editor-Sicherungsdateien (*~, *.orig, *.rej)</translation>
    </message>
    <message>
        <source>Object files (*.o, *.obj)</source>
        <translation>Objektdateien (*.o, *.obj)</translation>
    </message>
    <message>
        <source>Python bytecode (*.pyc, *.pyo)</source>
        <translation>Python-Bytecode (*.pyc, *.pyo)</translation>
    </message>
    <message>
        <source>Editor swap and lock files (.*.swp, .#*, #*#)</source>
        <translation>Editor-Auslagerungs- und Sperrdateien (.*.swp, .#*, #*#)</translation>
    </message>
    <message>
        <source>Desktop litter (.DS_Store, Thumbs.db, ._*)</source>
        <translation>Desktop-Überbleibsel (.DS_Store, Thumbs.db, ._*)</translation>
    </message>
    <message>
        <source>Python caches (__pycache__, .pytest_cache, .mypy_cache, .ruff_cache)</source>
        <translation>Python-Caches (__pycache__, .pytest_cache, .mypy_cache, .ruff_cache)</translation>
    </message>
    <message>
        <source>Node modules (node_modules beside package.json)</source>
        <translation>Node-Module (node_modules neben package.json)</translation>
    </message>
    <message>
        <source>Build output of Cargo and Maven (target)</source>
        <translation>Build-Ausgabe von Cargo und Maven (target)</translation>
    </message>
    <message>
        <source>CMake in-source builds (build, CMakeFiles)</source>
        <translation>CMake-In-Source-Builds (build, CMakeFiles)</translation>
    </message>
    <message>
        <source>a mask is empty</source>
        <translation>eine Maske ist leer</translation>
    </message>
    <message>
        <source>the mask &quot;%1&quot; cannot be used: %2</source>
        <translation>die Maske &quot;%1&quot; ist nicht verwendbar: %2</translation>
    </message>
    <message>
        <source>the folder pattern &quot;%1&quot; cannot be used: %2</source>
        <translation>das Ordnermuster &quot;%1&quot; ist nicht verwendbar: %2</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>%1 folder</source>
        <translation>%1 Ordner</translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation>%1 Ordner</translation>
    </message>
    <message>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message>
        <source>in %1 (%2)</source>
        <translation>in %1 (%2)</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>3 files and 2 folders</comment>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 with %2</source>
        <comment>2 folders with 1,234 files</comment>
        <translation>%1 mit %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>3 files, 2.9 kB</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 moved to the trash, %2 kept (no .pas), %3 failed, %4 moved</source>
        <translation>%1 in den Papierkorb verschoben, %2 behalten (ohne .pas), %3 fehlgeschlagen, %4 verschoben</translation>
    </message>
    <message>
        <source>%1 deleted, %2 kept (no .pas), %3 failed, %4 freed</source>
        <translation>%1 gelöscht, %2 behalten (ohne .pas), %3 fehlgeschlagen, %4 freigegeben</translation>
    </message>
    <message>
        <source>This list was built in %1, not in the folder shown now.</source>
        <translation>Diese Liste wurde in %1 erstellt, nicht in dem jetzt angezeigten Ordner.</translation>
    </message>
    <message>
        <source>This list was built for %1, not for the file type shown now.</source>
        <translation>Diese Liste wurde für %1 erstellt, nicht für den jetzt angezeigten Dateityp.</translation>
    </message>
    <message>
        <source>Are you sure you want to move files in the list to the trash?</source>
        <translation>Möchten Sie die Dateien der Liste wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete files in the list permanently?</source>
        <translation>Möchten Sie die Dateien der Liste wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>%1, found %2</source>
        <comment>3 files, 2.9 kB, found in /src</comment>
        <translation>%1, gefunden %2</translation>
    </message>
    <message>
        <source>%1 (the search was cancelled: the list is incomplete)</source>
        <translation>%1 (die Suche wurde abgebrochen: Die Liste ist unvollständig)</translation>
    </message>
    <message>
        <source>Are you sure you want to move this folder and everything in it to the trash?</source>
        <translation>Möchten Sie diesen Ordner mit seinem gesamten Inhalt wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this folder and everything in it permanently?</source>
        <translation>Möchten Sie diesen Ordner mit seinem gesamten Inhalt wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>Folder: %1 (%2)</source>
        <translation>Ordner: %1 (%2)</translation>
    </message>
    <message>
        <source>Are you sure you want to move this file to the trash?</source>
        <translation>Möchten Sie diese Datei wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this file permanently?</source>
        <translation>Möchten Sie diese Datei wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>File: %1 (%2)</source>
        <translation>Datei: %1 (%2)</translation>
    </message>
    <message>
        <source>Make sure it is not marked read-only.</source>
        <translation>Stellen Sie sicher, dass sie nicht als schreibgeschützt markiert ist.</translation>
    </message>
    <message>
        <source>Could not move file to the trash: %1!</source>
        <translation>Die Datei konnte nicht in den Papierkorb verschoben werden: %1!</translation>
    </message>
    <message>
        <source>Could not delete file: %1!</source>
        <translation>Die Datei konnte nicht gelöscht werden: %1!</translation>
    </message>
    <message>
        <source>The folder %1 has changed since the list was built. Build the list again.</source>
        <translation>Der Ordner %1 hat sich seit dem Erstellen der Liste geändert. Erstellen Sie die Liste neu.</translation>
    </message>
    <message>
        <source>These files could not be moved to the trash:</source>
        <translation>Diese Dateien konnten nicht in den Papierkorb verschoben werden:</translation>
    </message>
    <message>
        <source>These files could not be deleted:</source>
        <translation>Diese Dateien konnten nicht gelöscht werden:</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>%1 folder could not be read</source>
        <translation>%1 Ordner konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation>%1 Ordner konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>These folders could not be read, so nothing in them is listed:</source>
        <translation>Diese Ordner konnten nicht gelesen werden, daher ist nichts aus ihnen aufgelistet:</translation>
    </message>
    <message>
        <source>You have no permission to read it.</source>
        <translation>Ihnen fehlt die Berechtigung zum Lesen.</translation>
    </message>
    <message>
        <source>It was replaced (by a link or a file) during the search.</source>
        <translation>Er wurde während der Suche (durch eine Verknüpfung oder eine Datei) ersetzt.</translation>
    </message>
    <message>
        <source>The disk could not be read (input/output error).</source>
        <translation>Der Datenträger konnte nicht gelesen werden (Ein-/Ausgabefehler).</translation>
    </message>
    <message>
        <source>The search could not go on: %1 The list is incomplete.</source>
        <translation>Die Suche konnte nicht fortgesetzt werden: %1 Die Liste ist unvollständig.</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Results: %1 %2, searching</source>
        <translation>Ergebnisse: %1 %2, Suche läuft</translation>
    </message>
    <message>
        <source>Results: %1 %2, incomplete</source>
        <translation>Ergebnisse: %1 %2, unvollständig</translation>
    </message>
    <message>
        <source>Results: %1 %2</source>
        <comment>Results: 308 files in /src</comment>
        <translation>Ergebnisse: %1 %2</translation>
    </message>
    <message>
        <source>The search was cancelled: the list is incomplete.</source>
        <translation>Die Suche wurde abgebrochen: Die Liste ist unvollständig.</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <source>marked read-only</source>
        <translation>als schreibgeschützt markiert</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>its folder is write-protected</source>
        <translation>der übergeordnete Ordner ist schreibgeschützt</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>der übergeordnete Ordner existiert nicht</translation>
    </message>
    <message>
        <source>the value holds a control character</source>
        <translation>der Wert enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the folder has changed</source>
        <translation>der Ordner hat sich geändert</translation>
    </message>
    <message>
        <source>not inside the folder</source>
        <translation>nicht innerhalb des Ordners</translation>
    </message>
    <message>
        <source>the printer refused the job</source>
        <translation>der Drucker hat den Auftrag abgelehnt</translation>
    </message>
    <message>
        <source>no trash can take it</source>
        <translation>kein Papierkorb kann sie aufnehmen</translation>
    </message>
    <message>
        <source>it holds another file system</source>
        <translation>enthält ein anderes Dateisystem</translation>
    </message>
    <message>
        <source>the folder is not the one that was listed</source>
        <translation>der Ordner ist nicht mehr der, der aufgelistet wurde</translation>
    </message>
    <message>
        <source>a folder on its way is reached through a symbolic link that belongs to another user</source>
        <translation>ein Ordner auf dem Weg dorthin wird über eine symbolische Verknüpfung erreicht, die einem anderen Benutzer gehört</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
    <message>
        <source>It is marked read-only.</source>
        <translation>Sie ist als schreibgeschützt markiert.</translation>
    </message>
    <message>
        <source>It is not inside the folder the list was built in.</source>
        <translation>Sie liegt nicht in dem Ordner, in dem die Liste erstellt wurde.</translation>
    </message>
    <message>
        <source>There is no trash it could be moved to.</source>
        <translation>Es gibt keinen Papierkorb, in den sie verschoben werden könnte.</translation>
    </message>
    <message>
        <source>It is not the folder that was listed any more.</source>
        <translation>Es ist nicht mehr der Ordner, der aufgelistet wurde.</translation>
    </message>
    <message>
        <source>It holds another file system (a mount point), which is never deleted.</source>
        <translation>Darin liegt ein anderes Dateisystem (ein Einhängepunkt), das nie gelöscht wird.</translation>
    </message>
    <message>
        <source>It no longer exists.</source>
        <translation>Sie existiert nicht mehr.</translation>
    </message>
    <message>
        <source>Its folder is write-protected.</source>
        <translation>Der übergeordnete Ordner ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>The system protects it from being deleted.</source>
        <translation>Das System schützt sie vor dem Löschen.</translation>
    </message>
    <message>
        <source>It is now a directory.</source>
        <translation>Es ist jetzt ein Ordner.</translation>
    </message>
    <message>
        <source>A folder on its path has been replaced (by a link or a file).</source>
        <translation>Ein Ordner in ihrem Pfad wurde (durch eine Verknüpfung oder eine Datei) ersetzt.</translation>
    </message>
    <message>
        <source>It is on a disk that cannot be written.</source>
        <translation>Sie liegt auf einem Datenträger, der nicht beschrieben werden kann.</translation>
    </message>
    <message>
        <source>It cannot be moved to the trash of its own disk.</source>
        <translation>Sie kann nicht in den Papierkorb ihres eigenen Datenträgers verschoben werden.</translation>
    </message>
    <message>
        <source>It is in use.</source>
        <translation>Sie wird gerade verwendet.</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>it holds a &quot;/&quot;</source>
        <translation>enthält ein &quot;/&quot;</translation>
    </message>
    <message>
        <source>it ends in &quot;\&quot;</source>
        <translation>endet auf &quot;\&quot;</translation>
    </message>
    <message>
        <source>its set [] holds nothing</source>
        <translation>die Zeichenmenge [] ist leer</translation>
    </message>
    <message>
        <source>a &quot;[&quot; is never closed</source>
        <translation>ein &quot;[&quot; wird nie geschlossen</translation>
    </message>
    <message>
        <source>no file is named after its &quot;/@&quot;</source>
        <translation>nach &quot;/@&quot; folgt kein Dateiname</translation>
    </message>
    <message>
        <source>The margins leave no room to print: LeftMargin=%1, RightMargin=%2, TopMargin=%3 and BottomMargin=%4 do not fit the page. Change them in the [Print] section of %5</source>
        <translation>Die Ränder lassen keinen Platz zum Drucken: LeftMargin=%1, RightMargin=%2, TopMargin=%3 und BottomMargin=%4 passen nicht auf die Seite. Ändern Sie sie im Abschnitt [Print] von %5</translation>
    </message>
    <message>
        <source>Files in %1 and subdirectories...</source>
        <translation>Dateien in %1 und Unterordnern...</translation>
    </message>
    <message>
        <source>Files in %1...</source>
        <translation>Dateien in %1...</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>Seite %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 Varnolt authors</source>
        <translation>Copyright © 2026 die Autoren von Varnolt</translation>
    </message>
    <message>
        <source>The setting Index in %1 is out of range; the default is used</source>
        <translation>Die Einstellung Index in %1 liegt außerhalb des gültigen Bereichs; der Standardwert wird verwendet</translation>
    </message>
    <message>
        <source>it holds a NUL or a control character</source>
        <translation>enthält ein NUL- oder Steuerzeichen</translation>
    </message>
    <message>
        <source>it is longer than 255 bytes</source>
        <translation>länger als 255 Bytes</translation>
    </message>
    <message>
        <source>there is no &quot;|&quot; between the description and the masks</source>
        <translation>kein &quot;|&quot; zwischen Beschreibung und Masken</translation>
    </message>
    <message>
        <source>the description is empty</source>
        <translation>die Beschreibung ist leer</translation>
    </message>
    <message>
        <source>These file types in the [FileTypes] section of %1 were skipped:</source>
        <translation>Diese Dateitypen im Abschnitt [FileTypes] von %1 wurden übersprungen:</translation>
    </message>
    <message>
        <source>The setting %1 in %2 is out of range; the default is used</source>
        <translation>Die Einstellung %1 in %2 liegt außerhalb des gültigen Bereichs; der Standardwert wird verwendet</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>In %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>A&amp;lle</translation>
    </message>
    <message>
        <source>&amp;Skip All</source>
        <translation>Alle über&amp;springen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Files Git ignores (build output)</source>
        <translation>Von Git ignorierte Dateien (Build-Ausgabe)</translation>
    </message>
    <message>
        <source>Spared: %1 tracked</source>
        <translation>Verschont: %1 versioniert</translation>
    </message>
    <message>
        <source>This folder is not in a Git work tree: Git ignores nothing here.</source>
        <translation>Dieser Ordner liegt in keinem Git-Arbeitsverzeichnis: Git ignoriert hier nichts.</translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation>Ihnen fehlt die Berechtigung zum Lesen</translation>
    </message>
    <message>
        <source>a file it needs is missing</source>
        <translation>eine Datei, die es braucht, fehlt</translation>
    </message>
    <message>
        <source>a file of it is too large</source>
        <translation>eine seiner Dateien ist zu groß</translation>
    </message>
    <message>
        <source>the disk could not be read (input/output error)</source>
        <translation>der Datenträger konnte nicht gelesen werden (Ein-/Ausgabefehler)</translation>
    </message>
    <message>
        <source>Could not read the Git repository at %1: %2. Nothing in it is listed.</source>
        <translation>Das Git-Repository in %1 konnte nicht gelesen werden: %2. Nichts darin wird aufgelistet.</translation>
    </message>
    <message>
        <source>it belongs to the records version control keeps (such as .git), which are never touched</source>
        <translation>es gehört zu den Verwaltungsdaten der Versionsverwaltung (wie .git), die nie angetastet werden</translation>
    </message>
    <message>
        <source>its .git does not lead to a repository that can be read</source>
        <translation>sein .git führt zu keinem lesbaren Repository</translation>
    </message>
    <message>
        <source>it uses a format this program does not know</source>
        <translation>es verwendet ein Format, das dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>its index is damaged</source>
        <translation>sein Index ist beschädigt</translation>
    </message>
    <message>
        <source>its index does not match its checksum</source>
        <translation>sein Index passt nicht zu seiner Prüfsumme</translation>
    </message>
    <message>
        <source>This folder belongs to the records version control keeps (such as .git): nothing in it is ever listed or deleted.</source>
        <translation>Dieser Ordner gehört zu den Verwaltungsdaten der Versionsverwaltung (wie .git): Nichts darin wird je aufgelistet oder gelöscht.</translation>
    </message>
    <message>
        <source>It belongs to the records version control keeps (such as .git), which are never deleted.</source>
        <translation>Sie gehört zu den Verwaltungsdaten der Versionsverwaltung (wie .git), die nie gelöscht werden.</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read: %2; the defaults are used</source>
        <translation>Die Einstellungsdatei %1 kann nicht gelesen werden: %2; die Standardwerte werden verwendet</translation>
    </message>
    <message>
        <source>Could not read Git&apos;s ignore rules in %1: %2. Nothing in it is listed.</source>
        <translation>Die Ignorierregeln von Git in %1 konnten nicht gelesen werden: %2. Nichts darin wird aufgelistet.</translation>
    </message>
    <message>
        <source>%1; stopped: %2</source>
        <translation>%1; abgebrochen: %2</translation>
    </message>
    <message>
        <source>Moving to the trash stopped: %1 What was not moved stays in the list.</source>
        <translation>Das Verschieben in den Papierkorb wurde abgebrochen: %1 Was nicht verschoben wurde, bleibt in der Liste.</translation>
    </message>
    <message>
        <source>Deleting stopped: %1 What was not deleted stays in the list.</source>
        <translation>Das Löschen wurde abgebrochen: %1 Was nicht gelöscht wurde, bleibt in der Liste.</translation>
    </message>
    <message>
        <source>a failure the program did not expect</source>
        <translation>ein Fehler, den das Programm nicht erwartet hat</translation>
    </message>
    <message>
        <source>the masks match every file or every folder: they can only browse</source>
        <translation>die Masken passen auf jede Datei oder jeden Ordner: sie dienen nur zum Durchsehen</translation>
    </message>
    <message>
        <source>These masks match every file or every folder: they can only browse, never build a list.</source>
        <translation>Diese Masken passen auf jede Datei oder jeden Ordner: Sie dienen nur zum Durchsehen, nie zum Erstellen einer Liste.</translation>
    </message>
    <message>
        <source>collating symbols of more than one character, such as [.ch.], are not supported</source>
        <translation>Sortiersymbole aus mehr als einem Zeichen wie [.ch.] werden nicht unterstützt</translation>
    </message>
    <message>
        <source>equivalence classes of more than one character are not supported</source>
        <translation>Äquivalenzklassen aus mehr als einem Zeichen werden nicht unterstützt</translation>
    </message>
    <message>
        <source>[:%1:] is no character class</source>
        <translation>[:%1:] ist keine Zeichenklasse</translation>
    </message>
    <message>
        <source>The setting %1 in %2 holds a control character; it is ignored</source>
        <translation>Die Einstellung %1 in %2 enthält ein Steuerzeichen; sie wird nicht verwendet</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Vorgang nicht zulässig</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Datei oder Ordner nicht gefunden</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Kein Ordner</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Ist ein Ordner</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Verknüpfungen</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Dateiname zu lang</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Datenträger</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Schreibgeschütztes Dateisystem</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>Zu viele offene Dateien im System</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Gerät oder Ressource belegt</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Die Datei existiert bereits</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>Ordner nicht leer</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Verknüpfung über Datenträgergrenzen nicht möglich</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>Wert zu groß für den Datentyp</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <translation>Ungültiger Dateideskriptor</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>Die Gegenseite hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Fehler %1</translation>
    </message>
    <message>
        <source>it is a directory</source>
        <translation>sie ist ein Ordner</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the disk quota is used up</source>
        <translation>das Speicherkontingent ist aufgebraucht</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>der Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>includes nested too deeply in %1</source>
        <translation>zu tief verschachtelte Einbindungen in %1</translation>
    </message>
    <message>
        <source>index format %1</source>
        <translation>Indexformat %1</translation>
    </message>
    <message>
        <source>index extension &quot;%1&quot;</source>
        <translation>Indexerweiterung &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 moved to the trash, %2 failed, %3 moved</source>
        <translation>%1 in den Papierkorb verschoben, %2 fehlgeschlagen, %3 verschoben</translation>
    </message>
    <message>
        <source>%1 deleted, %2 failed, %3 freed</source>
        <translation>%1 gelöscht, %2 fehlgeschlagen, %3 freigegeben</translation>
    </message>
    <message>
        <source>%1; cancelled</source>
        <translation>%1; vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete what is listed: %1 (read-only files and compiled units without their source are kept).</source>
        <translation>Es wurde nichts gelöscht. Fügen Sie --yes hinzu, um das Aufgelistete zu löschen: %1 (schreibgeschützte Dateien und kompilierte Units ohne ihre Quelle bleiben erhalten).</translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete what is listed: %1 (read-only files are kept).</source>
        <translation>Es wurde nichts gelöscht. Fügen Sie --yes hinzu, um das Aufgelistete zu löschen: %1 (schreibgeschützte Dateien bleiben erhalten).</translation>
    </message>
    <message>
        <source>a mask holds a &quot;|&quot;</source>
        <translation>eine Maske enthält ein &quot;|&quot;</translation>
    </message>
    <message>
        <source>The file types were not saved to %1: there are more than %2</source>
        <translation>Die Dateitypen wurden nicht in %1 gespeichert: es sind mehr als %2</translation>
    </message>
    <message>
        <source>Are you sure you want to move the selected files to the trash?</source>
        <translation>Möchten Sie die ausgewählten Dateien wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected files permanently?</source>
        <translation>Möchten Sie die ausgewählten Dateien wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>CMake build folders (holding CMakeCache.txt)</source>
        <translation>CMake-Build-Ordner (mit CMakeCache.txt)</translation>
    </message>
    <message>
        <source>Gradle build output (build, .gradle beside build.gradle)</source>
        <translation>Gradle-Build-Ausgabe (build, .gradle neben build.gradle)</translation>
    </message>
    <message>
        <source>Python tooling (.tox, .nox, *.egg-info)</source>
        <translation>Python-Werkzeuge (.tox, .nox, *.egg-info)</translation>
    </message>
    <message>
        <source>JavaScript build output (.next, .parcel-cache, dist beside package.json)</source>
        <translation>JavaScript-Build-Ausgabe (.next, .parcel-cache, dist neben package.json)</translation>
    </message>
    <message>
        <source>Project artefacts (all build and package folders)</source>
        <translation>Projekt-Artefakte (alle Build- und Paketordner)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lists by itself and cannot be combined with other types</source>
        <translation>&quot;%1&quot; listet selbst auf und lässt sich nicht mit anderen Typen kombinieren</translation>
    </message>
    <message>
        <source>no file is named after its &quot;%!&quot;</source>
        <translation>nach seinem &quot;%!&quot; ist keine Datei genannt</translation>
    </message>
    <message>
        <source>no file is named after its &quot;/%&quot;</source>
        <translation>nach seinem &quot;/%&quot; ist keine Datei genannt</translation>
    </message>
    <message>
        <source>The file types were not saved to %1: Type%2: %3</source>
        <translation>Die Dateitypen wurden nicht in %1 gespeichert: Type%2: %3</translation>
    </message>
    <message>
        <source>give --json or -0, not both</source>
        <translation>geben Sie --json oder -0 an, nicht beides</translation>
    </message>
    <message>
        <source>bad --type &apos;%1&apos;: a number is missing</source>
        <translation>ungültiges --type &apos;%1&apos;: eine Nummer fehlt</translation>
    </message>
    <message>
        <source>bad --type &apos;%1&apos;: %2</source>
        <translation>ungültiges --type &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>bad --older-than &apos;%1&apos;: give a whole number of days, 0 or more</source>
        <translation>ungültiges --older-than &apos;%1&apos;: geben Sie eine ganze Zahl von Tagen an, 0 oder mehr</translation>
    </message>
    <message>
        <source>spared %1: %2</source>
        <translation>verschont %1: %2</translation>
    </message>
    <message>
        <source>give --type or --mask (or --saved-settings for the window&apos;s file type)</source>
        <translation>geben Sie --type oder --mask an (oder --saved-settings für den Dateityp des Fensters)</translation>
    </message>
    <message>
        <source>the stored file types cannot be searched: %1</source>
        <translation>mit den gespeicherten Dateitypen kann nicht gesucht werden: %1</translation>
    </message>
    <message>
        <source>filters: %1; %2</source>
        <translation>Filter: %1; %2</translation>
    </message>
    <message>
        <source>with subfolders</source>
        <translation>mit Unterordnern</translation>
    </message>
    <message>
        <source>without subfolders</source>
        <translation>ohne Unterordner</translation>
    </message>
    <message>
        <source>older than 1 day</source>
        <translation>älter als 1 Tag</translation>
    </message>
    <message>
        <source>older than %1 days</source>
        <translation>älter als %1 Tage</translation>
    </message>
    <message>
        <source>any age</source>
        <translation>jedes Alter</translation>
    </message>
    <message>
        <source>no skipped folders</source>
        <translation>keine übersprungenen Ordner</translation>
    </message>
    <message>
        <source>skipping %1</source>
        <translation>überspringt %1</translation>
    </message>
    <message>
        <source>--undo takes no other option than --yes</source>
        <translation>--undo nimmt keine andere Option als --yes</translation>
    </message>
    <message>
        <source>Nothing was put back.</source>
        <translation>Nichts wurde zurückgelegt.</translation>
    </message>
    <message>
        <source>the record of the last clean-up is damaged</source>
        <translation>die Aufzeichnung der letzten Bereinigung ist beschädigt</translation>
    </message>
    <message>
        <source>Put back %1, %2, moved to the trash on %3?</source>
        <comment>Put back 3 files, 2.9 kB, ...</comment>
        <translation>%1, %2, am %3 in den Papierkorb verschoben, zurücklegen?</translation>
    </message>
    <message>
        <source>Nothing can be undone: the record of the last clean-up cannot be read (%1).</source>
        <translation>Nichts kann rückgängig gemacht werden: Die Aufzeichnung der letzten Bereinigung kann nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>The last clean-up deleted for good: it cannot be undone. Move to Trash makes a clean-up that can be.</source>
        <translation>Die letzte Bereinigung hat endgültig gelöscht: Sie kann nicht rückgängig gemacht werden. Mit „In den Papierkorb verschieben“ lässt sich eine Bereinigung rückgängig machen.</translation>
    </message>
    <message>
        <source>Nothing to undo: the last clean-up that moved files to the trash was put back, or there was none.</source>
        <translation>Nichts rückgängig zu machen: Die letzte Bereinigung, die Dateien in den Papierkorb verschoben hat, wurde zurückgelegt, oder es gab keine.</translation>
    </message>
    <message>
        <source>Put back %1 (%2).</source>
        <comment>Put back 12 entries (3.4 MB).</comment>
        <translation>%1 zurückgelegt (%2).</translation>
    </message>
    <message>
        <source>1 entry</source>
        <translation>1 Eintrag</translation>
    </message>
    <message>
        <source>%1 entries</source>
        <translation>%1 Einträge</translation>
    </message>
    <message>
        <source>Kept in the trash, their place being taken: %1.</source>
        <translation>Im Papierkorb behalten, weil ihr Platz belegt ist: %1.</translation>
    </message>
    <message>
        <source>No longer in the trash: %1.</source>
        <translation>Nicht mehr im Papierkorb: %1.</translation>
    </message>
    <message>
        <source>Could not be put back: %1.</source>
        <translation>Konnten nicht zurückgelegt werden: %1.</translation>
    </message>
    <message>
        <source>The record of the clean-up could not be kept: %1.</source>
        <translation>Die Aufzeichnung der Bereinigung konnte nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>%1 is no longer in the trash.</source>
        <translation>%1 ist nicht mehr im Papierkorb.</translation>
    </message>
    <message>
        <source>%1 stays in the trash: something else is in its place.</source>
        <translation>%1 bleibt im Papierkorb: An seinem Platz steht jetzt etwas anderes.</translation>
    </message>
    <message>
        <source>%1 stays in the trash: a folder on its way is a link now.</source>
        <translation>%1 bleibt im Papierkorb: Ein Ordner auf dem Weg dorthin ist jetzt eine Verknüpfung.</translation>
    </message>
    <message>
        <source>%1 stays in the trash: %2</source>
        <translation>%1 bleibt im Papierkorb: %2</translation>
    </message>
    <message>
        <source>Nothing was deleted: add --allow-most to take it all the same.</source>
        <translation>Nichts wurde gelöscht: fügen Sie --allow-most hinzu, um trotzdem alles zu nehmen.</translation>
    </message>
    <message>
        <source>%1 --yes would refuse it without --allow-most.</source>
        <translation>%1 --yes würde das ohne --allow-most ablehnen.</translation>
    </message>
    <message>
        <source>changed since the list was built</source>
        <translation>seit dem Erstellen der Liste geändert</translation>
    </message>
    <message>
        <source>newer than the age the list was built with now</source>
        <translation>jetzt neuer als das Alter, mit dem die Liste erstellt wurde</translation>
    </message>
    <message>
        <source>the list&apos;s file type or Skip folders no longer take it</source>
        <translation>der Dateityp oder &quot;Ordner überspringen&quot; der Liste nimmt ihn nicht mehr</translation>
    </message>
    <message>
        <source>%1; %2 kept (changed since the list was built)</source>
        <translation>%1; %2 behalten (seit dem Erstellen der Liste geändert)</translation>
    </message>
    <message>
        <source>Filters: %1</source>
        <translation>Filter: %1</translation>
    </message>
    <message>
        <source>This takes %1 of the %2 entries the search met in %3 (%4%).</source>
        <comment>1,234 of the 1,300 entries ... (95%)</comment>
        <translation>Das nimmt %1 der %2 Einträge, die die Suche in %3 fand (%4 %).</translation>
    </message>
    <message>
        <source>Most of this folder would go. Move all of it to the trash?</source>
        <translation>Der größte Teil dieses Ordners würde verschwinden. Alles in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Most of this folder would go. Delete all of it permanently?</source>
        <translation>Der größte Teil dieses Ordners würde verschwinden. Alles endgültig löschen?</translation>
    </message>
    <message>
        <source>newer than 1 day now</source>
        <translation>jetzt neuer als 1 Tag</translation>
    </message>
    <message>
        <source>newer than %1 days now</source>
        <translation>jetzt neuer als %1 Tage</translation>
    </message>
    <message>
        <source>kept %1: %2</source>
        <comment>kept /src/a.bak: changed since the list was built</comment>
        <translation>%1 behalten: %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>in /src (Editor backup files), older than 30 days</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>This list was built %1; the window now shows %2.</source>
        <comment>built older than 30 days; the window now shows older than 90 days</comment>
        <translation>Diese Liste wurde erstellt: %1; das Fenster zeigt jetzt: %2.</translation>
    </message>
    <message>
        <source>reading it would take more files or settings than one repository may have</source>
        <translation>ihn zu lesen bräuchte mehr Dateien oder Einstellungen, als ein Repository haben darf</translation>
    </message>
    <message>
        <source>where it is checked out cannot be told (GIT_WORK_TREE is not set)</source>
        <translation>wo es ausgecheckt ist, lässt sich nicht sagen (GIT_WORK_TREE ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>it is larger than the 256 MB a record of this program may hold</source>
        <translation>er ist größer als die 256 MB, die ein Protokoll dieses Programms haben darf</translation>
    </message>
    <message>
        <source>it is in use by another Undo or clean-up</source>
        <translation>er wird von einem anderen Rückgängigmachen oder Aufräumen benutzt</translation>
    </message>
    <message>
        <source>a folder on its way belongs to another user</source>
        <translation>ein Ordner auf dem Weg gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>other users may write to a folder on its way</source>
        <translation>andere Benutzer dürfen in einen Ordner auf dem Weg schreiben</translation>
    </message>
    <message>
        <source>%1 folder that may hold sources</source>
        <translation>%1 Ordner, der Quellen enthalten kann</translation>
    </message>
    <message>
        <source>%1 folders that may hold sources</source>
        <translation>%1 Ordner, die Quellen enthalten können</translation>
    </message>
    <message>
        <source>Spared: %1</source>
        <comment>Spared: 2 folders that may hold sources</comment>
        <translation>Verschont: %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>Spared: 1 tracked, 2 folders that may hold sources</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>its CMakeCache.txt is a symbolic link</source>
        <translation>seine CMakeCache.txt ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>its CMakeCache.txt cannot be read: %1</source>
        <translation>seine CMakeCache.txt kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>its CMakeCache.txt does not name the folders CMake configured</source>
        <translation>seine CMakeCache.txt nennt nicht die Ordner, die CMake konfiguriert hat</translation>
    </message>
    <message>
        <source>its CMakeCache.txt was written in %1: it was moved or copied here</source>
        <translation>seine CMakeCache.txt wurde in %1 geschrieben: er wurde hierher verschoben oder kopiert</translation>
    </message>
    <message>
        <source>CMake was configured in it, among its sources</source>
        <translation>CMake wurde darin konfiguriert, zwischen seinen Quellen</translation>
    </message>
    <message>
        <source>the sources CMake was configured from, %1, are inside it</source>
        <translation>die Quellen, aus denen CMake konfiguriert wurde, %1, liegen darin</translation>
    </message>
    <message>
        <source>it holds no CMakeFiles folder to tell when CMake configured it</source>
        <translation>er enthält keinen Ordner CMakeFiles, der sagt, wann CMake ihn konfiguriert hat</translation>
    </message>
    <message>
        <source>what it holds cannot be read: %1</source>
        <translation>was er enthält, kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>its file system does not keep when files were made, so what was there before CMake cannot be told</source>
        <translation>sein Dateisystem merkt sich nicht, wann Dateien angelegt wurden; was schon vor CMake da war, lässt sich nicht sagen</translation>
    </message>
    <message>
        <source>CMake was configured here from %1, but %2 was there before</source>
        <translation>CMake wurde hier aus %1 konfiguriert, aber %2 war schon vorher da</translation>
    </message>
    <message>
        <source>Back in their places already: %1.</source>
        <translation>Schon wieder an ihrem Platz: %1.</translation>
    </message>
    <message>
        <source>Another clean-up was recorded after the question: Undo again to put that one back.</source>
        <translation>Nach der Frage wurde ein anderes Aufräumen protokolliert: noch einmal Rückgängig, um dieses zurückzulegen.</translation>
    </message>
    <message>
        <source>Cancelled: the rest stays in the trash for the next Undo.</source>
        <translation>Abgebrochen: der Rest bleibt für das nächste Rückgängig im Papierkorb.</translation>
    </message>
    <message>
        <source>%1 stays in the trash: %2 on its way belongs to another user.</source>
        <translation>%1 bleibt im Papierkorb: %2 auf dem Weg gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>%1 stays in the trash: other users may write to %2 on its way.</source>
        <translation>%1 bleibt im Papierkorb: andere Benutzer dürfen in %2 auf dem Weg schreiben.</translation>
    </message>
    <message>
        <source>its records are damaged</source>
        <translation>seine Aufzeichnungen sind beschädigt</translation>
    </message>
    <message>
        <source>it is writing its records right now</source>
        <translation>es schreibt gerade seine Aufzeichnungen</translation>
    </message>
    <message>
        <source>this program does not read its records</source>
        <translation>dieses Programm liest seine Aufzeichnungen nicht</translation>
    </message>
    <message>
        <source>tracked by version control now</source>
        <translation>inzwischen versioniert</translation>
    </message>
    <message>
        <source>version control cannot tell now whether it keeps it</source>
        <translation>die Versionsverwaltung kann jetzt nicht sagen, ob sie es behält</translation>
    </message>
    <message>
        <source>Spared: %1 that version control could not tell about</source>
        <translation>Verschont: %1, über die die Versionsverwaltung nichts sagen konnte</translation>
    </message>
    <message>
        <source>Spared: %1 tracked, %2 that version control could not tell about</source>
        <translation>Verschont: %1 versioniert, %2, über die die Versionsverwaltung nichts sagen konnte</translation>
    </message>
    <message>
        <source>it is a %1 work tree</source>
        <comment>it is a Mercurial work tree</comment>
        <translation>er ist ein %1-Arbeitsverzeichnis</translation>
    </message>
    <message>
        <source>it holds the %1 work tree %2</source>
        <comment>it holds the Git work tree /p/lib</comment>
        <translation>er enthält das %1-Arbeitsverzeichnis %2</translation>
    </message>
    <message>
        <source>%1 tracks %2</source>
        <comment>Git tracks /p/a.bak</comment>
        <translation>%1 verfolgt %2</translation>
    </message>
    <message>
        <source>it holds a repository</source>
        <translation>er enthält ein Repository</translation>
    </message>
    <message>
        <source>%1 tracks it</source>
        <comment>Git tracks it</comment>
        <translation>%1 verfolgt sie</translation>
    </message>
    <message>
        <source>Could not read the %1 work tree at %2: %3. Nothing in it is listed.</source>
        <comment>Could not read the Mercurial work tree at /p: ...</comment>
        <translation>Das %1-Arbeitsverzeichnis %2 konnte nicht gelesen werden: %3. Nichts darin wird aufgelistet.</translation>
    </message>
    <message>
        <source>%1 could not be read in %2 folder: nothing in it is listed</source>
        <comment>Mercurial could not be read in 1 folder</comment>
        <translation>%1 konnte in %2 Ordner nicht gelesen werden: nichts darin wird aufgelistet</translation>
    </message>
    <message>
        <source>%1 could not be read in %2 folders: nothing in them is listed</source>
        <comment>Git could not be read in 2 folders</comment>
        <translation>%1 konnte in %2 Ordnern nicht gelesen werden: nichts darin wird aufgelistet</translation>
    </message>
    <message>
        <source>%1; %2 kept (tracked by version control since the list was built)</source>
        <translation>%1; %2 behalten (seit dem Erstellen der Liste von der Versionsverwaltung verfolgt)</translation>
    </message>
    <message>
        <source>%1; %2 kept: version control could not tell</source>
        <translation>%1; %2 behalten: die Versionsverwaltung konnte es nicht sagen</translation>
    </message>
    <message>
        <source>tracked files spared</source>
        <translation>versionierte Dateien verschont</translation>
    </message>
    <message>
        <source>tracked files not spared</source>
        <translation>versionierte Dateien nicht verschont</translation>
    </message>
    <message>
        <source>.NET build output (bin, obj beside *.csproj, *.fsproj, *.vbproj)</source>
        <translation>.NET-Build-Ausgabe (bin, obj neben *.csproj, *.fsproj, *.vbproj)</translation>
    </message>
    <message>
        <source>Game engine caches (Unity Library, Unreal Intermediate, Godot .godot)</source>
        <translation>Caches von Spiele-Engines (Unity Library, Unreal Intermediate, Godot .godot)</translation>
    </message>
    <message>
        <source>JVM build output (sbt, Leiningen, Clojure, Kotlin, Android)</source>
        <translation>JVM-Build-Ausgabe (sbt, Leiningen, Clojure, Kotlin, Android)</translation>
    </message>
    <message>
        <source>JavaScript framework caches (.nuxt, .svelte-kit, .angular, .turbo, ... beside package.json)</source>
        <translation>Caches von JavaScript-Frameworks (.nuxt, .svelte-kit, .angular, .turbo, ... neben package.json)</translation>
    </message>
    <message>
        <source>Functional languages&apos; build output (Haskell, OCaml, Erlang, Elixir, Elm)</source>
        <translation>Build-Ausgabe funktionaler Sprachen (Haskell, OCaml, Erlang, Elixir, Elm)</translation>
    </message>
    <message>
        <source>PHP packages (vendor beside composer.json)</source>
        <translation>PHP-Pakete (vendor neben composer.json)</translation>
    </message>
    <message>
        <source>Swift, Dart and Zig build output (.build, Pods, .dart_tool, zig-out)</source>
        <translation>Build-Ausgabe von Swift, Dart und Zig (.build, Pods, .dart_tool, zig-out)</translation>
    </message>
    <message>
        <source>Python environments (virtual environments, .pixi, .ipynb_checkpoints)</source>
        <translation>Python-Umgebungen (virtuelle Umgebungen, .pixi, .ipynb_checkpoints)</translation>
    </message>
    <message>
        <source>Infrastructure tools&apos; caches (.terraform, .terragrunt-cache, .serverless, cdk.out, .aws-sam)</source>
        <translation>Caches von Infrastruktur-Werkzeugen (.terraform, .terragrunt-cache, .serverless, cdk.out, .aws-sam)</translation>
    </message>
    <message>
        <source>Usage: varnolt [DIR]
       varnolt --list [OPTIONS] [DIR]
       varnolt --delete [OPTIONS] --yes [DIR]
       varnolt --undo [--yes]

Without --list or --delete, opens the window (at DIR, when given).
--list and --delete without DIR work on the current directory.

  --list          print the files Build List would list, one path a line
  --delete        list, then delete the listed files as Delete All does
  --yes           really delete; without it --delete deletes nothing
  --undo          put back what the last clean-up moved to the trash, after
                  a question on the terminal (none with --yes); status 1
                  when anything could not be put back
  -0, --null      end each path with a NUL instead of a line feed
  --json          print each entry as a JSON object on a line of its own:
                  path, kind (file or folder), type, size, files, newest
                  (seconds since 1970) and project (null for none)
  --type N,M      the file types numbered below, one or several
  --mask &apos;M1;M2&apos;  these masks instead of a file type
  --older-than DAYS
                  only entries last changed more than DAYS days ago (a
                  folder&apos;s newest file counts); 0, the default, lists any age
  --subdirs       search the directories below DIR too (the default)
  --no-subdirs    search DIR itself only
  --match         keep compiled units (.dcu) without their source (.pas)
                  (the default)
  --no-match      do not
  --trash         move the files to the desktop&apos;s trash
  --no-trash      delete them (the default)
  --spare-tracked never list files that version control tracks (the default)
  --no-spare-tracked
                  list them like any other
  --exclude PAT   never enter folders whose name matches the shell pattern
                  PAT (repeatable; none by default)
  --no-exclude    with --saved-settings: drop the stored Skip folders
  --saved-settings
                  take what the options above leave open from the window&apos;s
                  settings: its file type, subfolders, Match, Move to Trash,
                  version control sparing, age and Skip folders
  --allow-most    let --delete --yes take a list that holds most of what the
                  search met (more than half of its entries, and 100 or
                  more); without it such a list is refused
  --verbose       name on standard error the filters in force, and each
                  entry left out to keep what it holds (version control
                  sparing, a CMake folder that may hold sources), with why
  -h, --help      show this text
  --version       show the version

The window also takes Qt&apos;s standard options (-style NAME, -platform NAME,
-stylesheet FILE, -reverse, ...); the other modes ignore them.

Without --saved-settings, --list and --delete never take the window&apos;s
choices: --type or --mask must be given, and the defaults are fixed, as
marked above. The settings file is read for the user&apos;s own types
(numbered after the built-in ones) when --type names one; these modes
never write it. The dry run (--delete without --yes) names the filters
in force too.

Masks are shell patterns on whole names, letter case ignored:
* ? [a-z] [!a-z]; only a mask starting with &quot;.&quot; matches hidden names.
A mask ending in &quot;/&quot; lists directories whole (&quot;__pycache__/&quot;),
&quot;target/@Cargo.toml&quot; only beside such a file,
&quot;Library/@Assets/@ProjectSettings/&quot; only beside both folders,
&quot;*/%CMakeCache.txt&quot; only holding one, and
&quot;*/%CMakeCache.txt%!CMakeLists.txt&quot; only holding the first and not the
second (each further %! rules out one more). A folder taken for its
CMakeCache.txt goes only where that cache names it as the build folder of
sources elsewhere and nothing in it is older than its CMakeFiles folder;
any other is spared. Masks that match every name (*.*, *) can only be
browsed.
</source>
        <translation>Aufruf: varnolt [DIR]
        varnolt --list [OPTIONEN] [DIR]
        varnolt --delete [OPTIONEN] --yes [DIR]
        varnolt --undo [--yes]

Ohne --list oder --delete öffnet sich das Fenster (in DIR, falls angegeben).
--list und --delete ohne DIR arbeiten im aktuellen Ordner.

  --list          die Dateien von &quot;Liste erstellen&quot; ausgeben, ein Pfad je Zeile
  --delete        auflisten, dann die Dateien löschen wie &quot;Alle löschen&quot;
  --yes           wirklich löschen; ohne diese Option löscht --delete nichts
  --undo          zurücklegen, was die letzte Bereinigung in den Papierkorb
                  verschoben hat, nach einer Frage im Terminal (keiner mit --yes);
                  Status 1, wenn etwas nicht zurückgelegt werden konnte
  -0, --null      jeden Pfad mit NUL statt mit Zeilenvorschub abschließen
  --json          jeden Eintrag als JSON-Objekt in einer eigenen Zeile ausgeben:
                  path, kind (file oder folder), type, size, files, newest
                  (Sekunden seit 1970) und project (null für keines)
  --type N,M      die unten so nummerierten Dateitypen, einer oder mehrere
  --mask &apos;M1;M2&apos;  diese Masken statt eines Dateityps
  --older-than TAGE
                  nur Einträge, die vor mehr als TAGE Tagen zuletzt geändert
                  wurden (bei Ordnern zählt die neueste Datei); 0, die
                  Vorgabe, für jedes Alter
  --subdirs       auch die Ordner unterhalb von DIR durchsuchen (Vorgabe)
  --no-subdirs    nur DIR selbst durchsuchen
  --match         kompilierte Units (.dcu) ohne ihre Quelle (.pas) behalten
                  (Vorgabe)
  --no-match      sie nicht behalten
  --trash         die Dateien in den Papierkorb verschieben
  --no-trash      sie endgültig löschen (Vorgabe)
  --spare-tracked nie Dateien auflisten, die eine Versionsverwaltung verfolgt
                  (Vorgabe)
  --no-spare-tracked
                  sie wie alle anderen auflisten
  --exclude PAT   nie Ordner betreten, deren Name auf das Shell-Muster PAT
                  passt (wiederholbar; ohne diese Option keine)
  --no-exclude    mit --saved-settings: die gespeicherten &quot;Ordner
                  überspringen&quot; nicht verwenden
  --saved-settings
                  was die Optionen oben offen lassen, aus den Einstellungen
                  des Fensters nehmen: Dateityp, Unterordner, Abgleich,
                  Papierkorb, Verschonen durch die Versionsverwaltung, Alter und &quot;Ordner
                  überspringen&quot;
  --allow-most    --delete --yes eine Liste nehmen lassen, die den größten Teil
                  dessen hält, was die Suche fand (mehr als die Hälfte ihrer
                  Einträge, und 100 oder mehr); ohne diese Option wird eine
                  solche Liste abgelehnt
  --verbose       auf der Standardfehlerausgabe die geltenden Filter nennen
                  und jeden Eintrag, der verschont blieb, um zu behalten, was
                  er enthält (Verschonen durch die Versionsverwaltung, ein
                  CMake-Ordner, der Quellen enthalten kann), mit dem Grund
  -h, --help      diesen Text anzeigen
  --version       die Version anzeigen

Das Fenster kennt auch die Qt-Standardoptionen (-style NAME, -platform NAME,
-stylesheet FILE, -reverse, ...); die anderen Modi ignorieren sie.

Ohne --saved-settings übernehmen --list und --delete nie die Auswahl des
Fensters: --type oder --mask ist nötig, und die Vorgaben sind fest, wie oben
vermerkt. Die Einstellungsdatei wird für eigene Dateitypen (nummeriert nach
den eingebauten) gelesen, wenn --type einen nennt; diese Modi ändern sie nie. Der Probelauf (--delete
ohne --yes) nennt ebenfalls die geltenden Filter.

Masken sind Shell-Muster für ganze Namen, ohne Beachtung der
Groß-/Kleinschreibung: * ? [a-z] [!a-z]; nur mit &quot;.&quot; beginnende Masken passen
auf versteckte Namen. Eine Maske mit &quot;/&quot; am Ende listet ganze Ordner
(&quot;__pycache__/&quot;), &quot;target/@Cargo.toml&quot; nur neben einer solchen Datei,
&quot;Library/@Assets/@ProjectSettings/&quot; nur neben beiden Ordnern,
&quot;*/%CMakeCache.txt&quot; nur, wenn er eine enthält, und
&quot;*/%CMakeCache.txt%!CMakeLists.txt&quot; nur, wenn er die erste enthält und die
zweite nicht (jedes weitere %! schließt eine weitere aus). Ein Ordner, der wegen seiner CMakeCache.txt genommen wird,
geht nur, wo dieser Cache ihn als Build-Ordner von Quellen anderswo nennt
und nichts darin älter ist als sein Ordner CMakeFiles; jeder andere wird
verschont. Masken, die auf jeden Namen passen (*.*, *), dienen nur zum
Ansehen.
</translation>
    </message>
    <message>
        <source>Total Dirs:</source>
        <translation>Ordner gesamt:</translation>
    </message>
    <message>
        <source>Entries Found:</source>
        <translation>Gefundene Einträge:</translation>
    </message>
    <message>
        <source>Listed:</source>
        <translation>Aufgelistet:</translation>
    </message>
    <message numerus="yes">
        <source>The list does not show the %n put back: Build List lists them again.</source>
        <translation>
            <numerusform>Die Liste zeigt den zurückgelegten Eintrag nicht: Liste erstellen listet ihn wieder.</numerusform>
            <numerusform>Die Liste zeigt die %n zurückgelegten Einträge nicht: Liste erstellen listet sie wieder.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Varnolt::AboutDialog</name>
    <message>
        <source>Varnolt finds the files of the types you choose in a directory and, if you wish, in every directory below it. It lists them sorted by path, lets you take entries out of the list, deletes the rest in one step, and prints the list. It is meant for developers who want their working trees free of editor backups and stale compiled unit files without hunting for them by hand.

Questions, suggestions and bug reports are welcome in the issue tracker of the project&apos;s repository.

Varnolt was written in C++ on the Qt toolkit, with the aim of deleting exactly what it lists and nothing else, quickly, on trees of any size.</source>
        <translation>Varnolt findet die Dateien der von Ihnen gewählten Typen in einem Ordner und auf Wunsch auch in allen Ordnern darunter. Es listet sie nach Pfad sortiert auf, lässt Sie Einträge aus der Liste herausnehmen, löscht den Rest in einem Schritt und druckt die Liste. Es richtet sich an Entwickler, die ihre Arbeitsverzeichnisse frei von Editor-Sicherungsdateien und veralteten kompilierten Units halten möchten, ohne von Hand danach suchen zu müssen.

Fragen, Vorschläge und Fehlerberichte sind im Issue-Tracker des Projekt-Repositorys willkommen.

Varnolt wurde in C++ mit dem Qt-Toolkit geschrieben, mit dem Ziel, genau das zu löschen, was es auflistet, und nichts anderes – schnell und bei Verzeichnisbäumen jeder Größe.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Qt toolkit © The Qt Company Ltd.</source>
        <translation>Qt-Toolkit © The Qt Company Ltd.</translation>
    </message>
    <message>
        <source>Liberation fonts © Red Hat, Inc.</source>
        <translation>Liberation-Schriften © Red Hat, Inc.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Program icon</source>
        <translation>Programmsymbol</translation>
    </message>
    <message>
        <source>About the program</source>
        <translation>Über das Programm</translation>
    </message>
</context>
<context>
    <name>Varnolt::FileTypeBox</name>
    <message numerus="yes">
        <source>%n types: %1</source>
        <translation>
            <numerusform>%n Typ: %1</numerusform>
            <numerusform>%n Typen: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Varnolt::FileTypesDialog</name>
    <message>
        <source>for searching only</source>
        <translation>nur zum Suchen</translation>
    </message>
    <message>
        <source>Own File Types</source>
        <translation>Eigene Dateitypen</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Masks</source>
        <translation>Masken</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Own file types</source>
        <translation>Eigene Dateitypen</translation>
    </message>
    <message>
        <source>File &amp;types:</source>
        <translation>Datei&amp;typen:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Add a file type at the end of the list</source>
        <translation>Einen Dateityp am Ende der Liste hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete the highlighted file type (the Delete key in the list)</source>
        <translation>Den markierten Dateityp löschen (die Entf-Taste in der Liste)</translation>
    </message>
    <message>
        <source>What the file type box shows, such as &quot;Patch files (*.diff)&quot;</source>
        <translation>Was die Dateitypauswahl zeigt, etwa &quot;Patch-Dateien (*.diff)&quot;</translation>
    </message>
    <message>
        <source>Shell patterns of the names to list, separated by &quot;;&quot; without blanks</source>
        <translation>Shell-Muster der aufzulistenden Namen, getrennt durch &quot;;&quot; ohne Leerzeichen</translation>
    </message>
    <message>
        <source>D&amp;escription:</source>
        <translation>&amp;Beschreibung:</translation>
    </message>
    <message>
        <source>&amp;Masks:</source>
        <translation>&amp;Masken:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>This file type cannot be saved: %1.</source>
        <translation>Dieser Dateityp kann nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Its masks match every name: it lists files in the file list, but never builds a list (for searching only).</source>
        <translation>Seine Masken passen auf jeden Namen: Er zeigt Dateien in der Dateiliste, erstellt aber nie eine Liste (nur zum Suchen).</translation>
    </message>
    <message>
        <source>A file type in the list cannot be saved; change it or delete it.</source>
        <translation>Ein Dateityp in der Liste kann nicht gespeichert werden; ändern oder löschen Sie ihn.</translation>
    </message>
</context>
<context>
    <name>Varnolt::MainWindow</name>
    <message>
        <source>Couldn&apos;t change to directory: %1</source>
        <translation>In den Ordner konnte nicht gewechselt werden: %1</translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation>Ausgewählt: %1</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Deleted %1 of %2</source>
        <translation>%1 von %2 gelöscht</translation>
    </message>
    <message>
        <source>Skip folders: %1.</source>
        <translation>Ordner überspringen: %1.</translation>
    </message>
    <message>
        <source>Please highlight file(s) to remove first.</source>
        <translation>Bitte markieren Sie zuerst die Datei(en), die entfernt werden sollen.</translation>
    </message>
    <message>
        <source>Type or paste a folder and press Enter; a folder dropped on the window goes here too</source>
        <translation>Geben Sie einen Ordner ein oder fügen Sie ihn ein und drücken Sie die Eingabetaste; ein auf das Fenster gezogener Ordner landet ebenfalls hier</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>&amp;Remove From List</source>
        <translation>Aus Liste e&amp;ntfernen</translation>
    </message>
    <message>
        <source>Take selected file out of list</source>
        <translation>Ausgewählte Datei aus der Liste nehmen</translation>
    </message>
    <message>
        <source>&amp;Print List...</source>
        <translation>Liste d&amp;rucken...</translation>
    </message>
    <message>
        <source>Print list or selected file</source>
        <translation>Liste oder ausgewählte Datei drucken</translation>
    </message>
    <message>
        <source>Number of directories searched</source>
        <translation>Anzahl der durchsuchten Ordner</translation>
    </message>
    <message>
        <source>Number of files that match file mask</source>
        <translation>Anzahl der Dateien, die auf die Dateimaske passen</translation>
    </message>
    <message>
        <source>The files in the list and their size</source>
        <translation>Die Dateien in der Liste und ihre Größe</translation>
    </message>
    <message>
        <source>The selected files and their size</source>
        <translation>Die ausgewählten Dateien und ihre Größe</translation>
    </message>
    <message>
        <source>Include &amp;Subdirs</source>
        <translation>&amp;Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Include any subdirs in the search</source>
        <translation>Alle Unterordner in die Suche einbeziehen</translation>
    </message>
    <message>
        <source>Get confirmation before deleting each file</source>
        <translation>Vor dem Löschen jeder einzelnen Datei nachfragen</translation>
    </message>
    <message>
        <source>Don&apos;t delete any DCU file that doesn&apos;t have a corresponding PAS file</source>
        <translation>Keine DCU-Datei löschen, zu der es keine passende PAS-Datei gibt</translation>
    </message>
    <message>
        <source>vendor;third_party</source>
        <translation>vendor;third_party</translation>
    </message>
    <message>
        <source>Folders never searched: shell patterns of their names, separated by &quot;;&quot; (hidden folders are never searched)</source>
        <translation>Ordner, die nie durchsucht werden: Shell-Muster ihrer Namen, getrennt durch &quot;;&quot; (versteckte Ordner werden nie durchsucht)</translation>
    </message>
    <message>
        <source>S&amp;kip folders:</source>
        <translation>&amp;Ordner überspringen:</translation>
    </message>
    <message>
        <source>&amp;Delete All</source>
        <translation>Alle &amp;löschen</translation>
    </message>
    <message>
        <source>Delete files in list from disk</source>
        <translation>Die Dateien der Liste vom Datenträger löschen</translation>
    </message>
    <message>
        <source>&amp;Build List</source>
        <translation>Liste &amp;erstellen</translation>
    </message>
    <message>
        <source>Find files matching file mask</source>
        <translation>Dateien suchen, die auf die Dateimaske passen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Move to &amp;Trash</source>
        <translation>In den &amp;Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Move deleted files to the desktop&apos;s trash, where they can be restored</source>
        <translation>Gelöschte Dateien in den Papierkorb verschieben, aus dem sie wiederhergestellt werden können</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Show &amp;Hints</source>
        <translation>&amp;Hinweise anzeigen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show info about this utility</source>
        <translation>Informationen über dieses Programm anzeigen</translation>
    </message>
    <message>
        <source>Spare Files Under &amp;Version Control</source>
        <translation>&amp;Versionierte Dateien verschonen</translation>
    </message>
    <message>
        <source>Files with desired text in them</source>
        <translation>Dateien mit dem gewünschten Text</translation>
    </message>
    <message>
        <source>S&amp;earch from: %1</source>
        <translation>&amp;Suchen in: %1</translation>
    </message>
    <message>
        <source>Res&amp;ults</source>
        <translation>Er&amp;gebnisse</translation>
    </message>
    <message>
        <source>Program icon</source>
        <translation>Programmsymbol</translation>
    </message>
    <message>
        <source>S&amp;earch from:</source>
        <translation>&amp;Suchen in:</translation>
    </message>
    <message>
        <source>Search from</source>
        <translation>Suchen in</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>File system</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>The mounted file systems; choosing one shows its folders</source>
        <translation>Die eingehängten Dateisysteme; die Wahl eines davon zeigt seine Ordner</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The highlighted folder is the one searched; Right opens a folder, Left closes it</source>
        <translation>Der markierte Ordner wird durchsucht; Pfeil rechts öffnet einen Ordner, Pfeil links schließt ihn</translation>
    </message>
    <message>
        <source>Files in the folder</source>
        <translation>Dateien im Ordner</translation>
    </message>
    <message>
        <source>The files of the highlighted folder that match the file type</source>
        <translation>Die Dateien des markierten Ordners, die zum Dateityp passen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>C&amp;onfirm on Delete</source>
        <translation>Löschen &amp;bestätigen</translation>
    </message>
    <message>
        <source>&amp;Match .DCU with .PAS</source>
        <translation>.DCU &amp;mit .PAS abgleichen</translation>
    </message>
    <message>
        <source>Quit Varnolt</source>
        <translation>Varnolt beenden</translation>
    </message>
    <message>
        <source>File t&amp;ype:</source>
        <translation>Date&amp;ityp:</translation>
    </message>
    <message>
        <source>&amp;Own File Types...</source>
        <translation>Eigene &amp;Dateitypen...</translation>
    </message>
    <message>
        <source>Delete &amp;Selected</source>
        <translation>&amp;Ausgewählte löschen</translation>
    </message>
    <message>
        <source>Delete the selected files from disk (Shift+Delete in the list)</source>
        <translation>Die ausgewählten Dateien vom Datenträger löschen (Umschalt+Entf in der Liste)</translation>
    </message>
    <message>
        <source>Selected in %1: %2</source>
        <translation>Ausgewählt in %1: %2</translation>
    </message>
    <message>
        <source>Tick several types (Space, or a click on an item&apos;s box) to list them together</source>
        <translation>Mehrere Typen ankreuzen (Leertaste oder ein Klick auf das Kästchen eines Eintrags), um sie zusammen aufzulisten</translation>
    </message>
    <message>
        <source>Sho&amp;w Spared...</source>
        <translation>&amp;Verschonte zeigen...</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tage</translation>
    </message>
    <message>
        <source>any age</source>
        <translation>jedes Alter</translation>
    </message>
    <message>
        <source>List only what is older: a file by its time, a folder by its newest file&apos;s (0: any age)</source>
        <translation>Nur Älteres auflisten: eine Datei nach ihrer Zeit, einen Ordner nach der seiner neuesten Datei (0: jedes Alter)</translation>
    </message>
    <message>
        <source>O&amp;lder than:</source>
        <translation>Äl&amp;ter als:</translation>
    </message>
    <message>
        <source>Add, change or delete your own file types</source>
        <translation>Eigene Dateitypen hinzufügen, ändern oder löschen</translation>
    </message>
    <message>
        <source>U&amp;ndo</source>
        <translation>Rüc&amp;kgängig</translation>
    </message>
    <message>
        <source>Ed&amp;it</source>
        <translation>Be&amp;arbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo Move to Trash</source>
        <translation>&amp;Rückgängig: In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Filters: %1</source>
        <translation>Filter: %1</translation>
    </message>
    <message>
        <source>What was kept out of the list, and why</source>
        <translation>Was aus der Liste herausgehalten wurde, und warum</translation>
    </message>
    <message>
        <source>Matches left out to keep what they hold: files version control tracks, folders that may hold sources</source>
        <translation>Treffer, die ausgelassen wurden, um zu behalten, was sie enthalten: Dateien, die eine Versionsverwaltung verfolgt, Ordner, die Quellen enthalten können</translation>
    </message>
    <message>
        <source>Never list files that version control (Git, Mercurial, Subversion, Fossil) tracks, nor folders that hold any</source>
        <translation>Nie Dateien auflisten, die eine Versionsverwaltung (Git, Mercurial, Subversion, Fossil) verfolgt, noch Ordner, die solche enthalten</translation>
    </message>
    <message>
        <source>Each project with its total; a project&apos;s row stands for all of its entries</source>
        <translation>Jedes Projekt mit seiner Summe; die Zeile eines Projekts steht für alle seine Einträge</translation>
    </message>
    <message>
        <source>Results by project</source>
        <translation>Ergebnisse nach Projekt</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>An&amp;zeige</translation>
    </message>
    <message>
        <source>&amp;Group by Project</source>
        <translation>Nach Projekt &amp;gruppieren</translation>
    </message>
    <message>
        <source>Show the list grouped by project: each project&apos;s total, the largest first</source>
        <translation>Die Liste nach Projekten gruppiert zeigen: die Summe jedes Projekts, das größte zuerst</translation>
    </message>
</context>
<context>
    <name>Varnolt::PrintDialog</name>
    <message>
        <source>Print List of Files</source>
        <translation>Dateiliste drucken</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Print &amp;Headings</source>
        <translation>&amp;Kopfzeilen drucken</translation>
    </message>
    <message>
        <source>&amp;Setup...</source>
        <translation>&amp;Einrichten...</translation>
    </message>
    <message>
        <source>Print &amp;Footers</source>
        <translation>&amp;Fußzeilen drucken</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Unable to print to %1</source>
        <translation>Auf %1 kann nicht gedruckt werden</translation>
    </message>
    <message>
        <source>There is no printer, so the list was printed to the PDF file %1</source>
        <translation>Es ist kein Drucker vorhanden, daher wurde die Liste in die PDF-Datei %1 gedruckt</translation>
    </message>
    <message>
        <source>Use Cancel to stop printing.</source>
        <translation>Verwenden Sie &quot;Abbrechen&quot;, um den Druck anzuhalten.</translation>
    </message>
    <message>
        <source>Save the List as PDF</source>
        <translation>Die Liste als PDF speichern</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
</context>
<context>
    <name>Varnolt::ProjectGroupModel</name>
    <message>
        <source>(no project)</source>
        <translation>(kein Projekt)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>project p03: 3 folders with 30 files, 72.8 kB</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Project / Name</source>
        <translation>Projekt / Name</translation>
    </message>
</context>
<context>
    <name>Varnolt::ResultListModel</name>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;keine&gt;</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
</context>
<context>
    <name>Varnolt::SparedDialog</name>
    <message>
        <source>Spared entries</source>
        <translation>Verschonte Einträge</translation>
    </message>
    <message>
        <source>Left out</source>
        <translation>Ausgelassen</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>Warum</translation>
    </message>
    <message>
        <source>Spared</source>
        <translation>Verschont</translation>
    </message>
    <message>
        <source>These matches were left out of the list to keep what they hold:</source>
        <translation>Diese Treffer wurden aus der Liste ausgelassen, um zu behalten, was sie enthalten:</translation>
    </message>
    <message>
        <source>Spared by version control</source>
        <translation>Von der Versionsverwaltung verschont</translation>
    </message>
    <message>
        <source>These matches were left out of the list because version control keeps what they hold:</source>
        <translation>Diese Treffer wurden nicht aufgelistet, weil die Versionsverwaltung behält, was sie enthalten:</translation>
    </message>
</context>
</TS>
