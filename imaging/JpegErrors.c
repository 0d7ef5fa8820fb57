/* Part of ImgFile3.dll: libjpeg's error manager, in place of the library's
 * own, which would print to the program's standard error. Messages are never
 * printed; an error ends decoding through the caller's error_exit. */
#include <stdio.h> /* jpeglib.h needs FILE */
#include <stdlib.h>

#include <jpeglib.h>

static void ExitOnError(j_common_ptr info) {
  /* Only reached when the caller set no error_exit of its own. */
  (void)info;
  abort();
}

static void DropMessage(j_common_ptr info, int level) {
  if (level < 0) info->err->num_warnings++;
}

static void PrintNothing(j_common_ptr info) { (void)info; }

static void FormatMessage(j_common_ptr info, char* buffer) {
  snprintf(buffer, JMSG_LENGTH_MAX, "JPEG error %d", info->err->msg_code);
}

static void Reset(j_common_ptr info) {
  info->err->num_warnings = 0;
  info->err->msg_code = 0;
}

struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err) {
  err->error_exit = ExitOnError;
  err->emit_message = DropMessage;
  err->output_message = PrintNothing;
  err->format_message = FormatMessage;
  err->reset_error_mgr = Reset;
  err->trace_level = 0;
  err->num_warnings = 0;
  err->msg_code = 0;
  err->jpeg_message_table = NULL;
  err->last_jpeg_message = -1;
  err->addon_message_table = NULL;
  err->first_addon_message = 0;
  err->last_addon_message = 0;
  return err;
}
