#pragma once

#include <QString>

namespace korv::setup {

// For `korv-setup --sample-user`: when the user's custom-installs folder
// (the "InstallsPath" setting, else "Custom Installs" in the documents
// folder) does not exist yet, one sample vehicle's folder with one project,
// two pictures and their descriptions. Returns what was done for the log,
// "" when nothing was. Raises korv::Exception when a file cannot be written.
QString SeedSampleInstalls();

} // namespace korv::setup
