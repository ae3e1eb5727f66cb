#pragma once

// Where korv keeps its files. Each folder comes with a trailing "/".

#include <QString>

namespace korv {

class TqelSettings;

// "Quellton, Inc./KORV/" in the local application data folder, else in the
// roaming one, else the program folder itself; created when missing.
QString DataFolder();
// Folders in the data folder, created when missing.
QString CacheFolder();
QString PrintingFolder();
QString GridLayoutFolder();
QString StructureFolder();
// The custom installs: the "InstallsPath" setting, by default
// "Custom Installs/" in the documents folder (else the program folder);
// created when missing.
QString InstallsFolder(TqelSettings &settings);
// The shared documents: the "CommonFolder" setting, by default the data
// folder, which also stands in for a folder below "Program Files" on
// systems that keep programs' folders read-only. Not created here.
QString CommonFolder(TqelSettings &settings);
// "Common Files/Solvane Technologies, Inc./" in the program files folder;
// not created.
QString CommonFilesFolder();
// "Quellton, Inc./KORV/" in the documents folder; not created.
QString ReportExplorerRoot();

} // namespace korv
