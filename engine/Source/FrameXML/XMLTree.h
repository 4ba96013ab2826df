// XMLTree: an XML document parsed into a tree of element nodes, the form in which every layout
// loader reads its files. Each element keeps its name, its attributes in document order and its
// body text: the trimmed runs of character data joined by single spaces, without the text of its
// children. Script source (a `Script` element, or any child of a `Scripts` element: the handlers)
// keeps its text as written, line ends included, trimmed only at its two ends, so that its first
// line is the first line that holds something. A child remembers where it started within its
// parent's text (for mixed content).
// Comments, processing instructions and the document type are not kept.
//
// A tree owns all its nodes and strings in one block list, so freeing it is a walk over blocks,
// never a recursion over the nodes. Documents nested deeper than XMLTREE_MAXDEPTH elements are
// refused. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t XMLTREE_MAXDEPTH = 256;   // deepest element nesting a document may have

// ---- types -----------------------------------------------------------------------------------
struct XMLATTRIBUTE {
  const char*       name;
  const char*       value;
};

class XMLNode {
public:
  XMLNode*          GetParent() const               { return m_parent; }
  XMLNode*          GetFirstChild() const           { return m_child; }
  XMLNode*          GetNextSibling() const          { return m_next; }
  const char*       GetName() const                 { return m_name; }
  const char*       GetText() const                 { return m_text; }   // null when the element has none
  uint32_t          GetTextPosition() const         { return m_textPosition; }
  int32_t           GetAttributeCount() const       { return (int32_t)m_attributeCount; }

  // The first child or attribute whose name matches ignoring case; null when there is none.
  XMLNode*          GetChildByName(const char* name) const;
  const char*       GetAttributeByName(const char* name) const;
  // By position; null for an index below 0 or not below the count.
  const char*       GetAttributeName(int32_t index) const;
  const char*       GetAttributeValue(int32_t index) const;

  XMLNode*          m_parent;
  XMLNode*          m_child;
  const char*       m_name;
  const char*       m_text;
  uint32_t          m_attributeCount;
  XMLATTRIBUTE*     m_attributes;
  uint32_t          m_textPosition;     // length of the parent's text when this element began
  XMLNode*          m_next;
  XMLNode*          m_lastChild;        // where the next child is linked
};

// Why a document was refused and where: the parser's reason, its line (from 1) and column
// (from 1) where it stopped.
struct XMLPARSEERROR {
  char              reason[128];
  uint32_t          line;
  uint32_t          column;
};

struct XMLTREEBLOCK;

class XMLTree {
public:
  XMLNode*          GetRoot() const                 { return m_root; }

  XMLNode*          m_root;
  XMLNode*          m_current;          // while parsing: the innermost open element
  XMLTREEBLOCK*     m_blocks;           // storage of every node and string, newest first
};

// ---- interface -------------------------------------------------------------------------------
// Null when the buffer is not a well-formed document (or nests too deeply); nothing is kept then,
// and *error, when given, says why.
XMLTree*    XMLTree_Parse            (const char* buffer, size_t size, XMLPARSEERROR* error = nullptr);
void        XMLTree_Free             (XMLTree* tree);
