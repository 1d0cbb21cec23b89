/*
 * Replaces a host data source and a bound control with plain in-memory objects, so that binding
 * tests can set up records and see which calls were made. A lookup hands out an item that refers
 * back to the context by source and item name, and reads and writes go to whichever record is
 * current at that moment. Seeks move that record, and saved positions bring it back. Counters for
 * held items and open positions let a test check that what was taken has been returned.
 */
#pragma once
// An in-memory data context for binding tests: sources of records (item name to
// value), one current record per source, seeks by key equality, saved positions.
// It records the calls it receives.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test {

// The context must outlive the bindings that use it, because the items they hold write to its log
// and counters. A source name that was not set up is added as an empty source by the calls that
// index the map, but not by GetItem.
class CMemoryDataContext final : public IHostDataContext {
 public:
  using Record = std::map<std::u16string, CValue>;
  struct Source {
    std::vector<Record> records;
    // Index of the current record. With no records, 0 is already past the end, and reads and
    // writes fail.
    size_t current = 0;
    std::u16string query;
  };

  // Keeps names rather than a pointer to a record, so one item follows the source as its current
  // record changes. References are counted twice: per item for its lifetime, and in the context to
  // show what callers still hold.
  class Item final : public IHostDataItem {
   public:
    Item(CMemoryDataContext& context, std::u16string source, std::u16string item)
        : m_context(context), m_source(std::move(source)), m_item(std::move(item)) {}
    bool IsCurrent() override { return m_context.current; }
    void AddRef() override {
      ++m_refs;
      ++m_context.heldItems;
    }
    void Release() override {
      --m_context.heldItems;
      if (--m_refs == 0) delete this;
    }
    // The log entry comes before the lookup, so a read that fails is logged as well. Write
    // differs: it logs only after the value is stored.
    bool Read(CValue& value, int32_t subscript, int32_t) override {
      m_context.log.push_back(u"Read " + m_item + u"[" + Number(subscript) + u"]");
      return Fetch(value, subscript);
    }
    bool ReadLinked(CValue& value, int32_t subscript, int32_t) override {
      m_context.log.push_back(u"ReadLinked " + m_item);
      return Fetch(value, subscript);
    }
    bool Write(const CValue& value, int32_t subscript, int32_t) override {
      Source& s = m_context.sources[m_source];
      if (s.current >= s.records.size()) return false;
      // Assigning through the map adds the occurrence when the record does not have it yet.
      s.records[s.current][Key(subscript)] = value;
      m_context.log.push_back(u"Write " + m_item + u"[" + Number(subscript) + u"]");
      return true;
    }
    void SetOption(int32_t subscript, int32_t option, const CValue&, int32_t) override {
      m_context.log.push_back(u"SetOption " + m_item + u"[" + Number(subscript) + u"] " + Number(option));
    }
    int32_t GetValueType() override { return kTypeWideText; }
    IHostItemDescription* GetDescription() override { return nullptr; }

   private:
    static std::u16string Number(int32_t n) {
      std::string s = std::to_string(n);
      return {s.begin(), s.end()};
    }
    // Occurrence 1 shares the key of the plain item: NAME for 1, NAME[2] for 2.
    std::u16string Key(int32_t subscript) const {
      return subscript == 1 ? m_item : m_item + u"[" + Number(subscript) + u"]";
    }
    // Fails without touching the value when there is no current record or the record lacks the
    // occurrence. For the customer named Grace, subscript 2 finds no NAME[2] and answers false.
    bool Fetch(CValue& value, int32_t subscript) {
      Source& s = m_context.sources[m_source];
      if (s.current >= s.records.size()) return false;
      auto found = s.records[s.current].find(Key(subscript));
      if (found == s.records[s.current].end()) return false;
      value = found->second;
      return true;
    }
    CMemoryDataContext& m_context;
    std::u16string m_source, m_item;
    // The first reference belongs to the context and is not part of heldItems, which starts
    // counting with AddRef.
    int m_refs = 1;
  };

  // The context keeps every item it answers (one reference, released at the end).
  ~CMemoryDataContext() {
    for (Item* item : items) item->Release();
    // Releasing the context's own references also lowers heldItems, which had not counted them.
    // With two items and no other holder it drops from 0 to -2, and this line brings it back to 0.
    heldItems += static_cast<int>(items.size());
  }
  IHostDataItem* GetItem(const char16_t* source, const char16_t* item) override {
    log.push_back(std::u16string(u"GetItem ") + source + u"." + item);
    auto found = sources.find(source);
    // An item counts as known when the first record has it, whichever record is current. The find
    // does not create the source, unlike the indexing used elsewhere.
    if (found == sources.end() || found->second.records.empty() || !found->second.records[0].count(item)) {
      return nullptr;
    }
    // Makes a new item at each call, even for the same names, and answers it without a reference
    // for the caller. Whoever keeps it has to call AddRef.
    items.push_back(new Item(*this, source, item));
    return items.back();
  }
  IHostDataItem* GetItemAlternative(const char16_t* source, const char16_t* item) override { return GetItem(source, item); }
  bool Seek(const char16_t* source, const char16_t* key, const CValue& value, int32_t) override {
    log.push_back(std::u16string(u"Seek ") + source + u"." + key);
    Source& s = sources[source];
    for (size_t i = 0; i < s.records.size(); ++i) {
      auto found = s.records[i].find(key);
      // Values are compared as texts, so the number 9 matches the text 9. The first match wins,
      // and without one the current record stays where it was.
      if (found != s.records[i].end() && TextOf(found->second) == TextOf(value)) {
        s.current = i;
        return true;
      }
    }
    return false;
  }
  bool SavePosition(int32_t* position, const char16_t* source, const char16_t*, int32_t) override {
    // The position handed out is the index of this entry. Entries are not removed, so earlier
    // positions stay valid while others are restored or freed.
    saved.push_back({source, sources[source].current});
    *position = static_cast<int32_t>(saved.size() - 1);
    ++livePositions;
    return true;
  }
  bool RestorePosition(int32_t position, int32_t) override {
    log.push_back(u"Restore");
    sources[saved[position].first].current = saved[position].second;
    --livePositions;
    return true;
  }
  // Gives the position up without moving anything, so the source stays on the record that the seek
  // found.
  void FreePosition(int32_t) override {
    log.push_back(u"Free");
    --livePositions;
  }
  bool GetSourceQuery(const char16_t* source, char16_t** text) override {
    const std::u16string& query = sources[source].query;
    *text = nullptr;
    if (query.empty()) return false;
    *text = new char16_t[query.size() + 1];
    std::copy(query.begin(), query.end(), *text);
    (*text)[query.size()] = 0;
    return true;
  }
  void FreeText(char16_t* text) override { delete[] text; }
  void SuspendKey(const char16_t*, const char16_t* key) override { log.push_back(std::u16string(u"Suspend ") + key); }
  void ResumeKey(const char16_t*, const char16_t* key) override { log.push_back(std::u16string(u"Resume ") + key); }
  void ReportLastError(CXError*, int32_t code) override { log.push_back(u"ReportLastError " + std::u16string(code == 2000 ? u"2000" : u"?")); }
  const char16_t* GetErrorText() override { return u"no such item"; }
  const char16_t* GetName() override { return u"memory"; }
  void Enter(void*, int32_t) override { log.push_back(u"Enter"); }
  void Leave() override { log.push_back(u"Leave"); }

  static std::u16string TextOf(const CValue& value) {
    // Converts a copy, so the record's value stays as it is.
    CValue copy(value);
    CRefString text;
    static_cast<void>(CValue::ConvertToString(copy, text));
    return text.GetText();
  }
  // Compares whole entries, so a line must be given in full: "Read NAME" does not find "Read
  // NAME[1]".
  bool Logged(const std::u16string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  std::map<std::u16string, Source> sources;
  std::vector<std::pair<std::u16string, size_t>> saved;
  std::vector<std::u16string> log;
  // Answer of IsCurrent for the items of this context; setting it to false makes holders look
  // their items up again.
  bool current = true;
  std::vector<Item*> items;
  int heldItems = 0;  // references taken by callers
  int livePositions = 0;
};

// An element with a value property (1) and a further property (4) of its own.
class CBoundElement final : public CTestElement {
 public:
  // The element keeps a plain pointer to the context and does not own it.
  CBoundElement(CElement* owner, const char16_t* name, CMemoryDataContext* context)
      : CTestElement(owner, name, 4), m_context(context) {}
  IHostDataContext* GetDataContext() override { return m_context; }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) override {
    // Properties 1 and 4 are stored here and return early, so the base class neither sees the
    // value nor the notify argument for them.
    if (property == 1 || property == 4) {
      m_values[property] = value;
      return;
    }
    CTestElement::SetPropertyByNumber(property, value, notify);
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == 1 || property == 4) {
      result = m_values[property];
      return;
    }
    CTestElement::GetPropertyByNumber(property, result);
  }
  int32_t IsNullInput() override { return m_nullInput; }
  // A value without a text pointer reads as an empty text, since building a string from null is
  // not allowed.
  std::u16string Text(int32_t property = 1) {
    const char16_t* text = m_values[property].GetTextPtr();
    return text ? text : u"";
  }

  CMemoryDataContext* m_context;
  // Indexed by property number, so five slots are needed to reach property 4.
  CValue m_values[5];
  int32_t m_nullInput = 0;
};

inline CValue TextValue(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

}  // namespace qz::test
