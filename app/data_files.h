#pragma once

// Where the program finds the files it ships with: the picture set and the page about the
// game. Installed on Linux, they lie in <prefix>/share/tessarin beside <prefix>/bin (the build
// knows the way from the one to the other); on Windows in the program's own folder. The
// program in the build tree reads what the build wrote into <build>/assets.

#include <filesystem>
#include <string>
#include <vector>

namespace tessarin::app {

// The folder that holds the data for this program: the build's when it runs from the build
// tree, else its installed data folder; none when the program's folder is unknown.
std::vector<std::filesystem::path> data_candidates();

// The first candidate with a picture set (pictures/pictures.txt). Throws std::runtime_error
// naming every folder looked at when there is none.
std::filesystem::path find_data_dir(const std::vector<std::filesystem::path>& candidates);

// The address to open for the configured home page: an address with a scheme ("https:",
// "file:") as it stands, a relative path as the file address of that file in the data
// folder (in the browser: as it stands, relative to the program's page, where the site serves
// the file), nothing for an empty setting.
std::string home_page_address(const std::string& setting, const std::filesystem::path& data_dir);

// A file address for an absolute path, with every byte outside the unreserved set and '/'
// percent-encoded; a Windows drive stays as it is (file:///C:/Games/about.html).
std::string file_url(const std::filesystem::path& absolute);

} // namespace tessarin::app
