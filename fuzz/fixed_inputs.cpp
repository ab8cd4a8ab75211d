// fixed_inputs FOLDER COUNT [DICTIONARY]: writes the inputs of the brief run, the same every time: random bytes, or
// data files put together from the words of a dictionary.
//
// A search from a fixed seed would not do. It follows the branches taken, and some depend on the clock or an address.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

/// Each stands on its line in quotes, with \xNN for a byte.
std::vector<std::string> words_of(std::ifstream dictionary) {
  std::vector<std::string> words;
  for (std::string line; std::getline(dictionary, line);) {
    if (!line.starts_with('"')) continue;
    for (std::size_t at; (at = line.find("\\x")) != std::string::npos;)
      line.replace(at, 4, 1, static_cast<char>(std::stoi(line.substr(at + 2, 2), nullptr, 16)));
    words.push_back(line.substr(1, line.size() - 2));
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::filesystem::path folder = argv[1];
  const std::vector<std::string> words = argc > 3 ? words_of(std::ifstream(argv[3])) : std::vector<std::string>{};
  std::filesystem::create_directories(folder);
  std::mt19937 random;
  for (int number = std::stoi(argv[2]); number > 0; --number) {
    std::string input = words.empty() || random() % 4 == 0 ? "" : "pos\n3 x 2[ 0 0 1 0 0 1 ]\n";
    for (auto pieces = words.empty() ? 20 + random() % 80 : random() % 16; pieces > 0; --pieces)
      if (words.empty() || random() % 8 == 0)
        input += static_cast<char>(random());
      else
        input += words[random() % words.size()];
    if (!(std::ofstream(folder / std::to_string(number), std::ios::binary) << input)) return 1;
  }
}
