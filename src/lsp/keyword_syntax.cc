#include "lsp/keyword_syntax.h"

#include "tokeniser/token_table.h"

namespace {

const KeywordSyntax kSyntax[] = {
    {TOKEN_SPECTRUM, {"SPECTRUM"}, "128K: back to 48K BASIC"},
    {TOKEN_PLAY, {"PLAY string[,string...]"}, "128K only"},
    {TOKEN_RND, {"RND"}, ""},
    {TOKEN_INKEY, {"INKEY$", "INKEY$ #stream"}, ""},
    {TOKEN_PI, {"PI"}, ""},
    {TOKEN_FN, {"FN letter[$]([argument[,argument...]])"}, ""},
    {TOKEN_POINT, {"POINT (x,y)"}, ""},
    {TOKEN_SCREEN, {"SCREEN$ (row,column)"}, ""},
    {TOKEN_ATTR, {"ATTR (row,column)"}, ""},
    {TOKEN_AT, {"AT row,column"}, ""},
    {TOKEN_TAB, {"TAB column"}, ""},
    {TOKEN_VAL_STR, {"VAL$ string"}, ""},
    {TOKEN_CODE, {"CODE string"}, ""},
    {TOKEN_VAL, {"VAL string"}, ""},
    {TOKEN_LEN, {"LEN string"}, ""},
    {TOKEN_SIN, {"SIN number"}, ""},
    {TOKEN_COS, {"COS number"}, ""},
    {TOKEN_TAN, {"TAN number"}, ""},
    {TOKEN_ASN, {"ASN number"}, ""},
    {TOKEN_ACS, {"ACS number"}, ""},
    {TOKEN_ATN, {"ATN number"}, ""},
    {TOKEN_LN, {"LN number"}, ""},
    {TOKEN_EXP, {"EXP number"}, ""},
    {TOKEN_INT, {"INT number"}, ""},
    {TOKEN_SQR, {"SQR number"}, ""},
    {TOKEN_SGN, {"SGN number"}, ""},
    {TOKEN_ABS, {"ABS number"}, ""},
    {TOKEN_PEEK, {"PEEK address"}, ""},
    {TOKEN_IN, {"IN port"}, ""},
    {TOKEN_USR, {"USR address", "USR string"}, ""},
    {TOKEN_STR, {"STR$ number"}, ""},
    {TOKEN_CHR, {"CHR$ number"}, ""},
    {TOKEN_NOT, {"NOT number"}, ""},
    {TOKEN_BIN, {"BIN [binary digits]"}, ""},
    {TOKEN_OR, {"value OR number"}, ""},
    {TOKEN_AND, {"value AND number"}, ""},
    {TOKEN_DEF_FN, {"DEF FN letter[$]([letter[$][,letter[$]...]])=expression"}, ""},
    {TOKEN_CAT, {"CAT [#stream,]drive", "CAT"}, "Interface 1 or Opus Discovery; CAT alone: 128K (RAM disk)"},
    {TOKEN_FORMAT, {"FORMAT \"m\";drive;name", "FORMAT \"n\";station", "FORMAT \"b\";baud", "FORMAT LINE baud"},
     "Interface 1 or Opus Discovery"},
    {TOKEN_MOVE, {"MOVE source TO destination"}, "Interface 1 or Opus Discovery"},
    {TOKEN_ERASE, {"ERASE \"m\";drive;name", "ERASE !name"},
     "Interface 1 or Opus Discovery; ERASE !: 128K (RAM disk)"},
    {TOKEN_OPEN, {"OPEN #stream,\"k\" | \"s\" | \"p\"", "OPEN #stream;\"m\";drive;name",
                  "OPEN #stream;\"t\" | \"b\" | \"n\";station"},
     "the channel letters: any Spectrum; \"m\", \"t\", \"b\", \"n\": Interface 1 or Opus Discovery"},
    {TOKEN_CLOSE, {"CLOSE #stream"}, ""},
    {TOKEN_MERGE, {"MERGE name", "MERGE *\"m\";drive;name"}, "MERGE *: Interface 1 or Opus Discovery"},
    {TOKEN_VERIFY, {"VERIFY name [CODE [start[,length]] | SCREEN$ | DATA array()]", "VERIFY *\"m\";drive;name"},
     "VERIFY *: Interface 1 or Opus Discovery"},
    {TOKEN_BEEP, {"BEEP duration,pitch"}, ""},
    {TOKEN_CIRCLE, {"CIRCLE [colour items;]x,y,radius"}, ""},
    {TOKEN_INK, {"INK colour"}, ""},
    {TOKEN_PAPER, {"PAPER colour"}, ""},
    {TOKEN_FLASH, {"FLASH 0 | 1 | 8"}, ""},
    {TOKEN_BRIGHT, {"BRIGHT 0 | 1 | 8"}, ""},
    {TOKEN_INVERSE, {"INVERSE 0 | 1"}, ""},
    {TOKEN_OVER, {"OVER 0 | 1"}, ""},
    {TOKEN_OUT, {"OUT port,value"}, ""},
    {TOKEN_LPRINT, {"LPRINT [item [; | , | ' item]...]"}, ""},
    {TOKEN_LLIST, {"LLIST [line]"}, ""},
    {TOKEN_STOP, {"STOP"}, ""},
    {TOKEN_READ, {"READ variable[,variable...]"}, ""},
    {TOKEN_DATA, {"DATA value[,value...]"}, ""},
    {TOKEN_RESTORE, {"RESTORE [line]"}, ""},
    {TOKEN_NEW, {"NEW"}, ""},
    {TOKEN_BORDER, {"BORDER colour"}, ""},
    {TOKEN_CONTINUE, {"CONTINUE"}, ""},
    {TOKEN_DIM, {"DIM letter[$](size[,size...])"}, ""},
    {TOKEN_REM, {"REM [text]"}, ""},
    {TOKEN_FOR, {"FOR letter=first TO last [STEP step]"}, ""},
    {TOKEN_GO_TO, {"GO TO line"}, ""},
    {TOKEN_GO_SUB, {"GO SUB line"}, ""},
    {TOKEN_INPUT, {"INPUT [#stream;] [item [; | , | ' item]...]", "INPUT LINE string variable"}, ""},
    {TOKEN_LOAD,
     {"LOAD name", "LOAD name CODE [start[,length]]", "LOAD name SCREEN$",
      "LOAD name DATA array()", "LOAD *\"m\";drive;name", "LOAD !name"},
     "LOAD *: Interface 1 or Opus Discovery; LOAD !: 128K (RAM disk)"},
    {TOKEN_LIST, {"LIST [line]", "LIST #stream[,line]"}, ""},
    {TOKEN_LET, {"LET variable=value"}, ""},
    {TOKEN_PAUSE, {"PAUSE frames"}, ""},
    {TOKEN_NEXT, {"NEXT letter"}, ""},
    {TOKEN_POKE, {"POKE address,value"}, ""},
    {TOKEN_PRINT, {"PRINT [#stream;] [item [; | , | ' item]...]"}, ""},
    {TOKEN_PLOT, {"PLOT [colour items;]x,y"}, ""},
    {TOKEN_RUN, {"RUN [line]"}, ""},
    {TOKEN_SAVE,
     {"SAVE name [LINE line]", "SAVE name CODE start,length", "SAVE name SCREEN$",
      "SAVE name DATA array()", "SAVE *\"m\";drive;name", "SAVE !name"},
     "SAVE *: Interface 1 or Opus Discovery; SAVE !: 128K (RAM disk)"},
    {TOKEN_RANDOMIZE, {"RANDOMIZE [number]"}, ""},
    {TOKEN_IF, {"IF condition THEN statement"}, ""},
    {TOKEN_CLS, {"CLS"}, ""},
    {TOKEN_DRAW, {"DRAW [colour items;]x,y", "DRAW [colour items;]x,y,angle"}, ""},
    {TOKEN_CLEAR, {"CLEAR [address]"}, ""},
    {TOKEN_RETURN, {"RETURN"}, ""},
    {TOKEN_COPY, {"COPY"}, ""},
};

}  // namespace

const KeywordSyntax* SyntaxOf(uint8_t token) {
  for (const KeywordSyntax& syntax : kSyntax) {
    if (syntax.token == token) return &syntax;
  }
  return nullptr;
}

std::vector<std::pair<size_t, size_t>> FormParameters(const std::string& form,
                                                      const std::string& keyword) {
  std::vector<std::pair<size_t, size_t>> parameters;
  size_t at = form.compare(0, keyword.size(), keyword) == 0 ? keyword.size() : 0;
  while (at < form.size() && form[at] == ' ') ++at;
  // Colour items end with their own ';': they are no operand to count.
  const std::string colours = "[colour items;]";
  if (form.compare(at, colours.size(), colours) == 0) at += colours.size();
  size_t start = at;
  bool quoted = false;
  int depth = 0;
  for (; at <= form.size(); ++at) {
    char c = at < form.size() ? form[at] : ',';
    if (c == '"') quoted = !quoted;
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (quoted || depth > 0 || (c != ',' && c != ';')) continue;
    if (at > start) parameters.push_back({start, at});
    start = at + 1;
  }
  return parameters;
}
