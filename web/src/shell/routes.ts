// The screens this build routes to, with the catalogue key of each name and
// its icon. Which of them a person sees in the menu, in what order, and
// which are hidden, comes from the core (operation navView); this table only
// tells the router what exists and how an app looks in a list.
import {
  Bot,
  BookUser,
  Building2,
  CalendarCheck,
  CalendarClock,
  CalendarOff,
  Calculator,
  ChartColumn,
  ChartLine,
  ClipboardList,
  Ellipsis,
  FileText,
  FolderKanban,
  Handshake,
  History,
  House,
  IndianRupee,
  Landmark,
  Newspaper,
  Package,
  Receipt,
  ScanBarcode,
  Settings,
  ShoppingBag,
  ShoppingCart,
  Square,
  Users,
  type LucideIcon,
} from 'lucide-react';

export interface AppRoute {
  path: string;
  // Catalogue key of the screen's name.
  labelKey: string;
  icon: LucideIcon;
}

export const APP_ROUTES: readonly AppRoute[] = [
  { path: '/', labelKey: 'nav_home', icon: House },
  { path: '/invoices', labelKey: 'nav_invoices', icon: FileText },
  { path: '/orders', labelKey: 'nav_orders', icon: ClipboardList },
  { path: '/inventory', labelKey: 'nav_inventory', icon: Package },
  { path: '/purchases', labelKey: 'nav_purchases', icon: ShoppingCart },
  { path: '/crm', labelKey: 'nav_khata', icon: BookUser },
  { path: '/bank', labelKey: 'nav_bank', icon: Landmark },
  { path: '/sales', labelKey: 'nav_sales', icon: ShoppingBag },
  { path: '/expenses', labelKey: 'nav_expenses', icon: Receipt },
  { path: '/assets', labelKey: 'nav_assets', icon: Building2 },
  { path: '/reports', labelKey: 'nav_reports', icon: ChartColumn },
  { path: '/analytics', labelKey: 'nav_analytics', icon: ChartLine },
  { path: '/staff', labelKey: 'nav_staff', icon: Users },
  { path: '/attendance', labelKey: 'nav_attendance', icon: CalendarCheck },
  { path: '/salary', labelKey: 'nav_salary', icon: IndianRupee },
  { path: '/leave', labelKey: 'nav_leave', icon: CalendarOff },
  { path: '/audit', labelKey: 'nav_audit', icon: History },
  { path: '/settings', labelKey: 'nav_settings', icon: Settings },
  { path: '/help', labelKey: 'nav_ai', icon: Bot },
  { path: '/more', labelKey: 'nav_more', icon: Ellipsis },
  { path: '/scan', labelKey: 'nav_scan', icon: ScanBarcode },
  // Reached from the More page.
  { path: '/calculator', labelKey: 'nav_calculator', icon: Calculator },
  { path: '/appointments', labelKey: 'nav_bookings', icon: CalendarClock },
  { path: '/deals', labelKey: 'nav_deals', icon: Handshake },
  { path: '/projects', labelKey: 'nav_projects', icon: FolderKanban },
  { path: '/news', labelKey: 'nav_news', icon: Newspaper },
];

const ICONS = new Map(APP_ROUTES.map((r) => [r.path, r.icon]));

// The icon of an app; a plain square for a route this table does not know.
export function iconFor(href: string): LucideIcon {
  return ICONS.get(href) ?? Square;
}
