#pragma once
// The rules of a mailbox subscription: which messages become articles. The rule set is an XML
// document kept as text in the source's database row:
//   <?xml version="1.0"?><filters><filter action="0" type="2" id="1">pattern</filter>...</filters>
#include "core/CustomFilter.h"
#include "core/CustomXML.h"
#include "platform/rtl/StringList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TqxEmailFilter : public TCustomFilter {
public:
    QString pattern;      // the text looked for
    uint8_t ruleType = 0; // the field tested: 0 "Sender", 1 "To", 2 "Subject"
    uint8_t action = 0;   // how it matches: 0 "Contains", 1 "Starts with", 2 "Ends with"
    int32_t id = 0;       // the rule's number within its set, from 1; 0 or less before it is stored
};

class TqxEmailFilters : public TCustomXML {
public:
    // An empty rule set: the declaration and the root "filters".
    TqxEmailFilters();

    // Reads a rules text: the document becomes the parsed one and the rules list holds one rule
    // per "filters/filter" element, in document order, keyed by its running number (1, 2, ...).
    // A text that does not parse gives an empty rule set. An element whose "action", "type" or
    // "id" is missing or no whole number raises EConvertError; the rules before it stay listed.
    const TStringList &LoadFromText(const QString &xml);

    // Stores a rule and returns its id. A rule with an id of 1 or more replaces the listed rule of
    // that id (or is listed when none has it); any other rule gets the next free id: one more
    // than the highest id of the listed rules and of the document, so that it never takes the id
    // of a rule still kept. The rule's "filter" element is written anew. The set keeps a copy;
    // the caller's rule receives the id.
    int32_t SaveFilter(TqxEmailFilter &rule);

    // Removes the first "filter" element whose id is the number, and the listed rule of that id.
    // An id that is not present changes nothing; an element whose id is no number ends the walk.
    void DeleteFilter(int32_t id);

    // The rules in order; each entry's object is its TqxEmailFilter (owned by the set). A rule
    // pointer lasts until its rule is saved again or deleted, or the next LoadFromText.
    const TStringList &Rules() const { return m_rules; }
    int RuleCount() const { return m_rules.Count(); }
    TqxEmailFilter *GetRule(int index) const { return m_rules.ObjectAs<TqxEmailFilter>(index); }

private:
    void newDocument();
    plat::XmlNode root();
    void removeElement(int32_t id);
    int indexOfRule(int32_t id) const;
    TqxEmailFilter *keep(const TqxEmailFilter &rule);
    void forget(TqxEmailFilter *rule);

    TStringList m_rules;
    std::vector<std::unique_ptr<TqxEmailFilter>> m_owned; // what m_rules points to
};
