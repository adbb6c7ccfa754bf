#pragma once

// A random source that answers from a script and records every question, so a test can check
// both what was drawn and in which order.

#include "rules/random_source.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin::rules::testing {

class ScriptedRandom final : public RandomSource {
public:
    // Adds answers to the end of the script.
    void weiter(std::initializer_list<int> antworten) {
        skript_.insert(skript_.end(), antworten.begin(), antworten.end());
    }
    void weiter(const std::vector<int>& antworten) {
        skript_.insert(skript_.end(), antworten.begin(), antworten.end());
    }

    int below(int n) override {
        if (skript_.empty()) {
            throw std::logic_error("random script ran out");
        }
        const int antwort = skript_.front();
        skript_.pop_front();
        if (antwort < 0 || antwort >= n) {
            throw std::logic_error("scripted " + std::to_string(antwort) + " is not below " +
                                   std::to_string(n));
        }
        protokoll_.push_back("below " + std::to_string(n));
        return antwort;
    }
    void reseed() override { protokoll_.emplace_back("reseed"); }

    // Every question in order: "reseed" or "below <n>".
    const std::vector<std::string>& protokoll() const { return protokoll_; }
    std::size_t uebrig() const { return skript_.size(); }

private:
    std::deque<int> skript_;
    std::vector<std::string> protokoll_;
};

// The script of one deal: 64 stone draws (answer v + 11 for value v) in the order given,
// then a and b.
inline std::vector<int> deal_skript(const std::vector<int>& werte, int a, int b) {
    std::vector<int> skript;
    for (const int v : werte) {
        skript.push_back(v + 11);
    }
    skript.push_back(a);
    skript.push_back(b);
    return skript;
}

} // namespace tessarin::rules::testing
