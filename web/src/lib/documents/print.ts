// Printing a page the core wrote. The program's window opens no blank
// windows, so the page goes into a hidden frame of this page and prints
// itself once it has loaded (the core's page carries its own print call).

export const PRINT_FRAME_ID = 'print-frame';

// The frame stays until the next print: removing it at once could cut the
// print short.
export function printPage(html: string): void {
  document.getElementById(PRINT_FRAME_ID)?.remove();
  const frame = document.createElement('iframe');
  frame.id = PRINT_FRAME_ID;
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;';
  frame.srcdoc = html;
  document.body.appendChild(frame);
}
