/*
 * Answers spelling queries through Enchant. A provider opens one broker and asks it for a
 * dictionary by language tag; the dictionary then checks words and copies out suggestions.
 * Provider and dictionaries share ownership of the broker, so it is freed only when the last of
 * them goes.
 */
#include "platform/linux/enchant_checker.h"

#include <enchant.h>

#include "i18n/locale.h"

namespace tessary::platform {

namespace {

struct BrokerDeleter {
  void operator()(EnchantBroker* broker) const { enchant_broker_free(broker); }
};
using BrokerHandle = std::shared_ptr<EnchantBroker>;

class EnchantDictionary final : public spellcheck::WordDictionary {
 public:
  EnchantDictionary(BrokerHandle broker, EnchantDict* dictionary)
      : broker_(std::move(broker)), dictionary_(dictionary) {}
  // The body runs before broker_ is released, so the dictionary goes back to a broker that is
  // still alive.
  ~EnchantDictionary() override { enchant_broker_free_dict(broker_.get(), dictionary_); }
  EnchantDictionary(const EnchantDictionary&) = delete;
  EnchantDictionary& operator=(const EnchantDictionary&) = delete;

  bool knows(std::string_view word) override {
    // Negative is an error: the word then counts as correct.
    return enchant_dict_check(dictionary_, word.data(), static_cast<ssize_t>(word.size())) <= 0;
  }

  std::vector<std::string> suggest(std::string_view word) override {
    std::size_t count = 0;
    char** list = enchant_dict_suggest(dictionary_, word.data(), static_cast<ssize_t>(word.size()), &count);
    std::vector<std::string> suggestions;
    if (list == nullptr) return suggestions;
    suggestions.reserve(count);
    // The strings are copied because the list belongs to the library and is freed below.
    for (std::size_t i = 0; i < count; ++i) {
      if (list[i] != nullptr) suggestions.emplace_back(list[i]);
    }
    enchant_dict_free_string_list(dictionary_, list);
    return suggestions;
  }

 private:
  BrokerHandle broker_;
  EnchantDict* dictionary_;
};

class EnchantProvider final : public spellcheck::DictionaryProvider {
 public:
  EnchantProvider() : broker_(enchant_broker_init(), BrokerDeleter{}) {
    // "*" sets the order for every language tag without an ordering of its own.
    if (broker_) enchant_broker_set_ordering(broker_.get(), "*", "hunspell");
  }

  std::unique_ptr<spellcheck::WordDictionary> request_dictionary(std::string_view tag) override {
    if (!broker_) return nullptr;
    // A string_view need not end in a null, which the C call requires.
    const std::string name(tag);
    EnchantDict* dictionary = enchant_broker_request_dict(broker_.get(), name.c_str());
    if (dictionary == nullptr) return nullptr;
    return std::make_unique<EnchantDictionary>(broker_, dictionary);
  }

 private:
  BrokerHandle broker_;
};

}  // namespace

std::unique_ptr<spellcheck::DictionaryProvider> make_enchant_provider() { return std::make_unique<EnchantProvider>(); }

std::unique_ptr<spellcheck::SpellChecker> make_spell_checker() {
  // The provider dies on return; a dictionary obtained from it stays usable through its own share
  // of the broker.
  const std::unique_ptr<spellcheck::DictionaryProvider> provider = make_enchant_provider();
  return spellcheck::make_spell_checker(*provider, i18n::process_environment());
}

}  // namespace tessary::platform
