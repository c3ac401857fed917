/*
 * Turns a shader parameter number into its name by indexing a table whose entries must stay in the
 * order of ParamType; numbers outside the table give an empty string.
 */
#include "gr/Shader.h"

namespace gr {

namespace {

const char* const kParamNames[Shader::PARAM_COUNT] = {
    "NONE",    "CAMERAP",     "WORLDTM", "VIEWTM",  "VIEWTMINV", "VIEWPROJTM", "PROJTM",
    "TOTALTM", "BONEWORLDTM", "TIME",    "LIGHTP0", "LIGHTP1",   "LIGHTP2",    "LIGHTP3",
    "LIGHTP4", "LIGHTP5",     "LIGHTP6", "LIGHTP7", "LIGHTC0",   "LIGHTC1",    "LIGHTC2",
    "LIGHTC3", "LIGHTC4",     "LIGHTC5", "LIGHTC6", "LIGHTC7",
};

} // namespace

const char* Shader::paramName(ParamType param) {
  return param >= 0 && param < PARAM_COUNT ? kParamNames[param] : "";
}

} // namespace gr
