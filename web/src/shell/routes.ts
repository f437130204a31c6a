// The screens of the Brisko build and where the sidebar lists them. Which
// apps a person sees, their order and hiding follow the menu rules, which
// arrive with the navigation settings; until then every screen is listed.
import {
  Bot,
  BookUser,
  Building2,
  CalendarCheck,
  CalendarOff,
  Calculator,
  ChartColumn,
  ChartLine,
  ClipboardList,
  Ellipsis,
  FileText,
  History,
  House,
  IndianRupee,
  Landmark,
  Package,
  Receipt,
  ScanBarcode,
  Settings,
  ShoppingBag,
  ShoppingCart,
  Users,
  type LucideIcon,
} from 'lucide-react';

export interface AppRoute {
  path: string;
  // Catalogue key of the screen's name.
  labelKey: string;
  icon: LucideIcon;
  group: 'main' | 'apps' | 'end';
}

export const APP_ROUTES: readonly AppRoute[] = [
  { path: '/', labelKey: 'nav_home', icon: House, group: 'main' },
  { path: '/invoices', labelKey: 'nav_invoices', icon: FileText, group: 'main' },
  { path: '/crm', labelKey: 'nav_khata', icon: BookUser, group: 'main' },
  { path: '/orders', labelKey: 'nav_orders', icon: ClipboardList, group: 'main' },
  { path: '/inventory', labelKey: 'nav_inventory', icon: Package, group: 'main' },
  { path: '/purchases', labelKey: 'nav_purchases', icon: ShoppingCart, group: 'main' },
  { path: '/sales', labelKey: 'nav_sales', icon: ShoppingBag, group: 'apps' },
  { path: '/scan', labelKey: 'nav_scan', icon: ScanBarcode, group: 'apps' },
  { path: '/calculator', labelKey: 'nav_calculator', icon: Calculator, group: 'apps' },
  { path: '/bank', labelKey: 'nav_bank', icon: Landmark, group: 'apps' },
  { path: '/expenses', labelKey: 'nav_expenses', icon: Receipt, group: 'apps' },
  { path: '/assets', labelKey: 'nav_assets', icon: Building2, group: 'apps' },
  { path: '/reports', labelKey: 'nav_reports', icon: ChartColumn, group: 'apps' },
  { path: '/analytics', labelKey: 'nav_analytics', icon: ChartLine, group: 'apps' },
  { path: '/staff', labelKey: 'nav_staff', icon: Users, group: 'apps' },
  { path: '/attendance', labelKey: 'nav_attendance', icon: CalendarCheck, group: 'apps' },
  { path: '/salary', labelKey: 'nav_salary', icon: IndianRupee, group: 'apps' },
  { path: '/leave', labelKey: 'nav_leave', icon: CalendarOff, group: 'apps' },
  { path: '/audit', labelKey: 'nav_audit', icon: History, group: 'apps' },
  { path: '/help', labelKey: 'nav_ai', icon: Bot, group: 'apps' },
  { path: '/settings', labelKey: 'nav_settings', icon: Settings, group: 'end' },
  { path: '/more', labelKey: 'nav_more', icon: Ellipsis, group: 'end' },
];
