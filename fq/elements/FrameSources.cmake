# The frame, its dispatch and hit testing, and the modes. Included by this folder's CMakeLists.txt.
# The interface file is compiled by a target of this folder (as the element interfaces are), and its
# ids go in through FqFrameGuids.c.
add_library(FqFrameIdl OBJECT)
fq_widl(FqFrameIdl ${FQ_INCLUDE_DIR}/fq/FqFrame.idl
  DEPENDS ${FQ_INCLUDE_DIR}/fq/FqElement.idl ${FQ_INCLUDE_DIR}/fq/FqDataTypes.idl)
add_dependencies(FqInternals FqFrameIdl)
if(TARGET FqElementsIdl)
  add_dependencies(FqFrameIdl FqElementsIdl)
endif()

target_sources(FqInternals PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FqFrameGuids.c
  ${CMAKE_CURRENT_LIST_DIR}/CFqFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqFrameLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqFrameAttributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqFrameMsgHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqFrameToolTip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FqFrameDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqCoModeMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqCoModeNormal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFqCoModeEdit.cpp
)
target_link_libraries(FqInternals PUBLIC comctl32)
