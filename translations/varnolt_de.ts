<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Texts</name>
    <message>
        <source>Usage: varnolt [DIR]
       varnolt --list [OPTIONS] DIR
       varnolt --delete [OPTIONS] --yes DIR

Without --list or --delete, opens the window (at DIR, when given).

  --list          print the files Build List would list, one path a line
  --delete        list, then delete the listed files as Delete All does
  --yes           really delete; without it --delete deletes nothing
  -0, --null      end each path with a NUL instead of a line feed
  --type N        the file type numbered N below (counted from 0)
  --mask &apos;M1;M2&apos;  these masks instead of a file type
  --subdirs       search the directories below DIR too
  --no-subdirs    search DIR itself only
  --match         keep compiled units (.dcu) without their source (.pas)
  --no-match      do not
  --trash         move the files to the desktop&apos;s trash
  --no-trash      delete them
  --exclude PAT   never enter folders whose name matches the shell pattern
                  PAT (repeatable; added to the stored Skip folders)
  --no-exclude    drop the stored Skip folders
  -h, --help      show this text
  --version       show the version

The window also takes Qt&apos;s standard options (-style NAME, -platform NAME,
-stylesheet FILE, -reverse, ...); the other modes ignore them.

Defaults come from the settings file the window uses; these modes never
write it. Masks are shell patterns on whole names, letter case ignored:
* ? [a-z] [!a-z]; only a mask starting with &quot;.&quot; matches hidden names.
A mask ending in &quot;/&quot; lists directories whole (&quot;__pycache__/&quot;), and
&quot;target/@Cargo.toml&quot; only beside such a file. Masks that match every
name (*.*, *) can only be browsed.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;varnolt --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than one directory given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not move to the trash %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not delete %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File types for --type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (browsing only)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give one of --list and --delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no directory given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give --type or --mask, not both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it matches every file and can only be browsed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad mask &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no file type %1 (0 to %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file type %1 (%2) can only be browsed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot search %1: the current directory no longer exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --exclude &apos;%1&apos;: it is not UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (in the stored Skip folders; --no-exclude leaves them out)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bad --exclude: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot search %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Nothing was deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write the list: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write the list: %1; nothing was deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete the %1 file listed (read-only files and compiled units without their source are kept).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete the %1 files listed (read-only files and compiled units without their source are kept).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete the %1 file listed (read-only files are kept).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was deleted. Add --yes to delete the %1 files listed (read-only files are kept).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>options other than --help and --version need --list or --delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1: the current directory no longer exists</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delphi unit &amp; backup files 1 (*.dcu,*.~*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delphi backup files (*.~*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delphi compiled unit files (*.dcu)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DOS backup files (*.bak)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*.*) - for searching only!!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor backup files (*~, *.orig, *.rej)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object files (*.o, *.obj)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Python bytecode (*.pyc, *.pyo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editor swap and lock files (.*.swp, .#*, #*#)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop litter (.DS_Store, Thumbs.db, ._*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Python caches (__pycache__, .pytest_cache, .mypy_cache, .ruff_cache)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Node modules (node_modules beside package.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build output of Cargo and Maven (target)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CMake in-source builds (build, CMakeFiles)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a mask is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the mask &quot;%1&quot; cannot match anything: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder pattern &quot;%1&quot; cannot match anything: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>3 files and 2 folders</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 with %2</source>
        <comment>2 folders with 1,234 files</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>3 files, 2.9 kB</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 moved to the trash, %2 kept (no .pas), %3 failed, %4 moved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 deleted, %2 kept (no .pas), %3 failed, %4 freed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This list was built in %1, not in the folder shown now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This list was built for %1, not for the file type shown now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to move files in the list to the trash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete files in the list permanently?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, found %2</source>
        <comment>3 files, 2.9 kB, found in /src</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (the search was cancelled: the list is incomplete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to move this folder and everything in it to the trash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this folder and everything in it permanently?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to move this file to the trash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to delete this file permanently?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make sure it is not marked read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not move file to the trash: %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not delete file: %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 has changed since the list was built. Build the list again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be moved to the trash:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be deleted:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folder could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 folders could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These folders could not be read, so nothing in them is listed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have no permission to read it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It was replaced (by a link or a file) during the search.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk could not be read (input/output error).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search could not go on: %1 The list is incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results: %1 %2, searching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results: %1 %2, incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results: %1 %2</source>
        <comment>Results: 308 files in /src</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search was cancelled: the list is incomplete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>marked read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder is write-protected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value holds a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder has changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not inside the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the printer refused the job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no trash can take it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds another file system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder is not the one that was listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder on its way is reached through a symbolic link that belongs to another user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is marked read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not inside the folder the list was built in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no trash it could be moved to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not the folder that was listed any more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds another file system (a mount point), which is never deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It no longer exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its folder is write-protected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system protects it from being deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is now a directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A folder on its path has been replaced (by a link or a file).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is on a disk that cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It cannot be moved to the trash of its own disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a &quot;/&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it ends in &quot;\&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>character classes such as [:alpha:] are not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its set [] holds nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a &quot;[&quot; is never closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no file is named after its &quot;/@&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The margins leave no room to print: LeftMargin=%1, RightMargin=%2, TopMargin=%3 and BottomMargin=%4 do not fit the page. Change them in the [Print] section of %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files in %1 and subdirectories...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files in %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Dirs Searched...: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of Files Found.: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of Files Listed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © 2026 Varnolt authors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting Index in %1 is out of range; the default is used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds a NUL or a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is longer than 255 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no &quot;|&quot; between the description and the masks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the description is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These file types in the [FileTypes] section of %1 were skipped:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setting %1 in %2 is out of range; the default is used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Skip All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Varnolt::AboutDialog</name>
    <message>
        <source>Varnolt finds the files of the types you choose in a directory and, if you wish, in every directory below it. It lists them sorted by path, lets you take entries out of the list, deletes the rest in one step, and prints the list. It is meant for developers who want their working trees free of editor backups and stale compiled unit files without hunting for them by hand.

Questions, suggestions and bug reports are welcome in the issue tracker of the project&apos;s repository.

Varnolt was written in C++ on the Qt toolkit, with the aim of deleting exactly what it lists and nothing else, quickly, on trees of any size.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qt toolkit © The Qt Company Ltd.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Liberation fonts © Red Hat, Inc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Varnolt::MainWindow</name>
    <message>
        <source>Couldn&apos;t change to directory: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search from: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip folders: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please highlight file(s) to remove first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search from:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type or paste a folder and press Enter; a folder dropped on the window goes here too</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove From List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take selected file out of list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print List...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print list or selected file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files found; select entries to take them out of the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Dirs:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files Found:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of directories searched</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of files that match file mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The files in the list and their size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected files and their size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include &amp;Subdirs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include any subdirs in the search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm on Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get confirmation before deleting each file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match .DCU with .PAS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t delete any DCU file that doesn&apos;t have a corresponding PAS file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>vendor;third_party</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folders never searched: shell patterns of their names, separated by &quot;;&quot; (hidden folders are never searched)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;kip folders:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete files in list from disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Build List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find files matching file mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move to &amp;Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move deleted files to the desktop&apos;s trash, where they can be restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quimbrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Hints</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show info about this utility</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Varnolt::PrintDialog</name>
    <message>
        <source>Print List of Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print &amp;Headings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Setup...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print &amp;Footers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to print to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no printer, so the list was printed to the PDF file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Cancel to stop printing.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Varnolt::ResultListModel</name>
    <message>
        <source>&lt;none&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
