/*
 * Parses an XML document with Expat into a linked tree whose nodes and strings lie in memory
 * blocks owned by the tree. Expat calls the start, character data and end handlers in document
 * order; the tree's current node and the context's depth move in step, so the buffer at depth - 1
 * belongs to the innermost open element. Text gathers there and is copied into the tree when its
 * element closes. Nodes are not freed singly: pointers into a tree hold until XMLTree_Free. A
 * failed parse returns no tree, only a reason and a position.
 */
#include "FrameXML/XMLTree.h"

#include "YMem.h"
#include "YStr.h"

#include <expat.h>

#include <climits>
#include <cstring>

// Header and storage share one allocation: data is declared with one byte but is followed by room
// for size bytes in all.
struct XMLTREEBLOCK {
  XMLTREEBLOCK*     next;
  size_t            used;
  size_t            size;
  alignas(16) unsigned char data[1];
};

namespace {

constexpr size_t BLOCK_BYTES = 64 * 1024;   // block size; larger requests get a block of their own
constexpr size_t ALIGNMENT   = alignof(void*);

// ---- block storage -------------------------------------------------------------------------------
void* TreeAlloc(XMLTree* tree, size_t bytes) {
  // Rounds up to a multiple of the alignment so that the next piece starts aligned too. With 8, a
  // request for 13 becomes (13 + 7) & ~7 = 16.
  bytes               = (bytes + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
  XMLTREEBLOCK* block = tree->m_blocks;
  // Only the block at the head is tried; room left in older ones stays unused. used never exceeds
  // size, so the subtraction cannot wrap.
  if (!block || block->size - block->used < bytes) {
    size_t size = bytes > BLOCK_BYTES ? bytes : BLOCK_BYTES;
    block       = static_cast<XMLTREEBLOCK*>(YMEMALLOC(offsetof(XMLTREEBLOCK, data) + size));
    block->size = size;
    block->used = 0;
    // A block made for one large request goes behind the current one, which keeps its room.
    if (tree->m_blocks && size > BLOCK_BYTES) {
      block->next          = tree->m_blocks->next;
      tree->m_blocks->next = block;
    } else {
      // An oversized request also lands here when it is the tree's first. That block is full at
      // once, so the next request starts another.
      block->next    = tree->m_blocks;
      tree->m_blocks = block;
    }
  }
  void* p = block->data + block->used;
  block->used += bytes;
  return p;
}

// Takes a length because Expat's character data has no terminator; the copy gets one.
const char* TreeCopy(XMLTree* tree, const char* text, size_t length) {
  char* copy = static_cast<char*>(TreeAlloc(tree, length + 1));
  memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// ---- parse state -------------------------------------------------------------------------------
// The text gathered so far for one open element; one buffer per depth, reused by siblings.
struct TEXTBUFFER {
  // Null until the first Append. The text is not zero-terminated, so length alone marks its end.
  char*             data;
  size_t            length;
  size_t            capacity;
};

struct PARSECONTEXT {
  XMLTree*          tree;
  XML_Parser        parser;
  // Number of open elements, 0 outside the root. It is also the slot that the next element to open
  // will use in the two arrays below.
  uint32_t          depth;
  bool              tooDeep;
  TEXTBUFFER        text[XMLTREE_MAXDEPTH];
  bool              script[XMLTREE_MAXDEPTH];   // the open element's text is script source
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Script source keeps its pieces as they come, line ends included, so that a line comment ends at
// its line and error messages count lines as the file shows them.
bool IsScriptElement(const char* name, const XMLNode* parent) {
  // Matches a Script element anywhere and any direct child of a Scripts element, so an OnLoad
  // inside Scripts counts as source.
  return !YStrCmpI(name, "Script", YSTR_NOBOUND) || (parent && !YStrCmpI(parent->m_name, "Scripts", YSTR_NOBOUND));
}

void Append(TEXTBUFFER* buffer, const char* text, size_t length, bool joined) {
  // The joining space goes only between pieces: the first piece gets none, and "Hello" then
  // "world" need 5 + 5 + 1 = 11 bytes.
  bool   space = joined && buffer->length;
  size_t need  = buffer->length + length + (space ? 1 : 0);
  if (need > buffer->capacity) {
    // Doubling keeps repeated appends cheap, and a piece larger than that gets exactly what it
    // needs: from 64, a need of 100 gives 128 and a need of 200 gives 200.
    size_t grown     = buffer->capacity ? buffer->capacity * 2 : 64;
    buffer->capacity = grown > need ? grown : need;
    buffer->data     = static_cast<char*>(YMEMREALLOC(buffer->data, buffer->capacity));
  }
  if (space)
    buffer->data[buffer->length++] = ' ';
  memcpy(buffer->data + buffer->length, text, length);
  buffer->length += length;
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  PARSECONTEXT* context = static_cast<PARSECONTEXT*>(userData);
  // At this depth both arrays are full, so the parse is aborted before a slot past their end is
  // used. The flag lets TakeError tell this limit from an error in the document.
  if (context->depth >= XMLTREE_MAXDEPTH) {
    context->tooDeep = true;
    XML_StopParser(context->parser, XML_FALSE);
    return;
  }
  XMLTree* tree   = context->tree;
  XMLNode* parent = tree->m_current;
  XMLNode* node   = static_cast<XMLNode*>(TreeAlloc(tree, sizeof(XMLNode)));
  // Clears links, attributes and text, so the code below sets only what the node really has.
  memset(node, 0, sizeof *node);
  node->m_parent       = parent;
  node->m_name         = TreeCopy(tree, name, strlen(name));
  // How much of the parent's text came before this child. In "ab<x/>cd" the parent has gathered
  // "ab", so x gets 2. depth has not been raised yet, so depth - 1 is still the parent's slot.
  node->m_textPosition = parent ? (uint32_t)context->text[context->depth - 1].length : 0;
  // The last-child link appends in constant time and keeps siblings in document order.
  if (!parent)
    tree->m_root = node;
  else if (parent->m_lastChild)
    parent->m_lastChild->m_next = node;
  else
    parent->m_child = node;
  if (parent)
    parent->m_lastChild = node;

  uint32_t count = 0;
  // Expat passes names and values alternately and ends the array with null, so two attributes are
  // four pointers and then null.
  while (attributes[2 * count])
    ++count;
  if (count) {
    node->m_attributes = static_cast<XMLATTRIBUTE*>(TreeAlloc(tree, count * sizeof(XMLATTRIBUTE)));
    for (uint32_t i = 0; i < count; ++i) {
      // Copied because Expat's strings are valid only during the call.
      node->m_attributes[i].name  = TreeCopy(tree, attributes[2 * i], strlen(attributes[2 * i]));
      node->m_attributes[i].value = TreeCopy(tree, attributes[2 * i + 1], strlen(attributes[2 * i + 1]));
    }
  }
  node->m_attributeCount = count;

  // A closed sibling may have left its text in this slot. Only the length is reset; the memory is
  // used again.
  context->text[context->depth].length = 0;
  context->script[context->depth]      = IsScriptElement(name, parent);
  ++context->depth;
  tree->m_current = node;
}

void XMLCALL OnEndElement(void* userData, const XML_Char*) {
  PARSECONTEXT* context = static_cast<PARSECONTEXT*>(userData);
  XMLNode*      node    = context->tree->m_current;
  if (!node || !context->depth)
    return;
  TEXTBUFFER* text = &context->text[--context->depth];
  const char* begin = text->data;
  const char* end   = text->data + text->length;
  if (context->script[context->depth]) {   // only the ends of a script are trimmed
    while (begin < end && IsSpace(*begin))
      ++begin;
    while (end > begin && IsSpace(end[-1]))
      --end;
  }
  // An element with no text, or nothing but white space, keeps a null m_text, not an empty string.
  if (begin < end)
    node->m_text = TreeCopy(context->tree, begin, (size_t)(end - begin));
  context->tree->m_current = node->m_parent;
}

void XMLCALL OnCharacterData(void* userData, const XML_Char* data, int length) {
  PARSECONTEXT* context = static_cast<PARSECONTEXT*>(userData);
  if (!context->depth || length <= 0)
    return;
  TEXTBUFFER* text = &context->text[context->depth - 1];
  if (context->script[context->depth - 1]) {
    Append(text, data, (size_t)length, false);
    return;
  }
  // Expat may deliver one run of text in several calls, with line ends on their own. The pieces "
  // Hello", "\n" and "  world" are trimmed one by one, the empty one is dropped, and the result is
  // "Hello world".
  const char* begin = data;
  const char* end   = data + length;
  while (begin < end && IsSpace(*begin))
    ++begin;
  while (end > begin && IsSpace(end[-1]))
    --end;
  if (begin < end)
    Append(text, begin, (size_t)(end - begin), true);
}

}  // namespace

// ---- XMLNode -----------------------------------------------------------------------------------
XMLNode* XMLNode::GetChildByName(const char* name) const {
  if (!name)
    return nullptr;
  // Searches direct children only and gives the first match in document order.
  for (XMLNode* child = m_child; child; child = child->m_next)
    if (!YStrCmpI(child->m_name, name, YSTR_NOBOUND))
      return child;
  return nullptr;
}

// An attribute that is present but empty gives an empty string and a missing one gives null, so
// callers that treat both alike have to test for both.
const char* XMLNode::GetAttributeByName(const char* name) const {
  if (!name)
    return nullptr;
  for (uint32_t i = 0; i < m_attributeCount; ++i)
    if (!YStrCmpI(m_attributes[i].name, name, YSTR_NOBOUND))
      return m_attributes[i].value;
  return nullptr;
}

const char* XMLNode::GetAttributeName(int32_t index) const {
  return index >= 0 && (uint32_t)index < m_attributeCount ? m_attributes[index].name : nullptr;
}

const char* XMLNode::GetAttributeValue(int32_t index) const {
  return index >= 0 && (uint32_t)index < m_attributeCount ? m_attributes[index].value : nullptr;
}

// ---- parsing -------------------------------------------------------------------------------------
namespace {

void SetError(XMLPARSEERROR* error, const char* reason, uint32_t line, uint32_t column) {
  if (!error)
    return;
  YStrCopy(error->reason, reason, sizeof error->reason);
  error->line   = line;
  error->column = column;
}

// Expat's reason and position; its columns count from 0.
void TakeError(XMLPARSEERROR* error, XML_Parser parser, const PARSECONTEXT* context, bool parsed) {
  uint32_t line   = (uint32_t)XML_GetCurrentLineNumber(parser);
  uint32_t column = (uint32_t)XML_GetCurrentColumnNumber(parser) + 1;
  // Tested first, because after the stop Expat itself would report only an aborted parse.
  if (context->tooDeep)
    SetError(error, "elements nested too deeply", line, column);
  else if (!parsed)
    SetError(error, XML_ErrorString(XML_GetErrorCode(parser)), line, column);
  else
    SetError(error, "no element found", line, column);
}

}  // namespace

XMLTree* XMLTree_Parse(const char* buffer, size_t size, XMLPARSEERROR* error) {
  // XML_Parse takes its length as an int, so a larger size could not be passed on.
  if (!buffer || size > (size_t)INT_MAX) {
    SetError(error, buffer ? "document too large" : "no document", 0, 0);
    return nullptr;
  }
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    SetError(error, "no parser", 0, 0);
    return nullptr;
  }
  // Zeroed memory is the starting state that the handlers rely on: no blocks, no root, no current
  // node, depth 0 and empty buffers.
  XMLTree* tree = static_cast<XMLTree*>(YMEMALLOCZ(sizeof(XMLTree)));
  PARSECONTEXT* context = static_cast<PARSECONTEXT*>(YMEMALLOCZ(sizeof(PARSECONTEXT)));
  context->tree   = tree;
  context->parser = parser;
  XML_SetUserData(parser, context);
  XML_SetElementHandler(parser, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(parser, OnCharacterData);

  // The final 1 marks this as the whole document, so input that ends inside an element is an
  // error.
  bool wellFormed = XML_Parse(parser, buffer, (int)size, 1) == XML_STATUS_OK;
  bool parsed     = wellFormed && !context->tooDeep && tree->m_root;
  // Has to run before the parser is freed, as the error code and position are read from it.
  if (!parsed)
    TakeError(error, parser, context, wellFormed);
  XML_ParserFree(parser);
  for (TEXTBUFFER& text : context->text)
    if (text.data)
      YMEMFREE(text.data);
  YMEMFREE(context);
  // After an aborted parse this still points to an open element; after a good one it is already
  // null.
  tree->m_current = nullptr;
  if (parsed)
    return tree;
  XMLTree_Free(tree);
  return nullptr;
}

void XMLTree_Free(XMLTree* tree) {
  if (!tree)
    return;
  // Walks the blocks, not the nodes. The next link lies inside the block, so it is read before the
  // block is freed.
  for (XMLTREEBLOCK* block = tree->m_blocks; block;) {
    XMLTREEBLOCK* next = block->next;
    YMEMFREE(block);
    block = next;
  }
  YMEMFREE(tree);
}
